// Per-user file associations on the desktop, in place of the registry's file
// classes: a ProgID is the desktop entry $XDG_DATA_HOME/applications/<ProgID>.desktop,
// our own MIME types come from one shared-mime-info package in
// $XDG_DATA_HOME/mime/packages/, and the default program of an extension's
// MIME type is set in $XDG_CONFIG_HOME/mimeapps.list. Texts are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/desktop_files.h"

namespace gui {

// The MIME type of an extension (with or without its dot, any letter case):
// one of ours, or the standard type for .avi and .mp4; "" when unknown.
std::string MimeTypeForExtension(std::string_view extension);

// The types our package declares, with their glob patterns.
const std::vector<core::MimeTypeDeclaration>& OwnMimeTypes();

// The command line that opens one file with the program (first Exec level).
std::string BuildOpenCommand(const std::string& programPath);

// The file of the ProgID's desktop entry; "" when the ProgID cannot be a file
// name (empty, ".", "..", or holding '/').
std::string DesktopEntryPath(std::string_view progId);

// Writes the ProgID's entry opening files of the extension's type with the
// program. The icon text is used only when it names an image file.
bool WriteDesktopEntry(std::string_view progId, const std::string& programPath,
                       std::string_view iconText, std::string_view description,
                       std::string_view extension);

// The entry's open command (as BuildOpenCommand makes it); nullopt when the
// entry or its Exec key is missing.
std::optional<std::string> ReadDesktopExec(std::string_view progId);

// True when the entry is gone afterwards.
bool RemoveDesktopEntry(std::string_view progId);

// Writes the package declaring OwnMimeTypes().
bool WriteMimePackage();
std::string MimePackagePath();

// The user's mimeapps.list.
std::string MimeAppsListPath();

// Makes <ProgID>.desktop the default program of the extension's type.
bool SetDefaultHandler(std::string_view extension, std::string_view progId);

// The desktop file ID ("Tarvik.264.desktop") that opens the extension's type
// by default for this user; nullopt when none is set or the type is unknown.
std::optional<std::string> DefaultHandler(std::string_view extension);

// Drops the ProgID as the extension's default, only when it is the default.
// True when it is not the default afterwards.
bool RemoveDefaultHandler(std::string_view extension, std::string_view progId);

// Lets the desktop pick up the changes: starts update-mime-database and
// update-desktop-database on the user's folders, when installed, without
// waiting; failures are ignored.
void NotifyAssociationsChanged();

}  // namespace gui
