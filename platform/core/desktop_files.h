// Text of the files that tell the desktop which program opens which files:
// desktop entries, the user's mimeapps.list and a shared-mime-info package.
// Pure text in and out; the association layer does the file work.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// An Exec value goes through two escaping levels. First each argument is
// quoted for the launcher's command-line rules: inside double quotes, with
// '"', '`', '$' and '\' preceded by a backslash and '%' doubled.
std::string QuoteExecArgument(std::string_view argument);

// Second, every string value of a key file escapes backslash, line break,
// tab and carriage return ("\\", "\n", "\t", "\r") and a leading blank ("\s").
std::string EscapeDesktopString(std::string_view value);
std::string UnescapeDesktopString(std::string_view value);

struct DesktopEntryFields {
    std::string name;
    std::string exec;      // a command line (first level only)
    std::string mimeType;
    std::string iconPath;  // "" for none
};

// A hidden application entry opening one MIME type.
std::string FormatDesktopEntry(const DesktopEntryFields& fields);

// The Exec value of the [Desktop Entry] group, unescaped to the command line;
// nullopt when the text has no such key.
std::optional<std::string> DesktopEntryExec(std::string_view text);

// True when the icon text names an image file an entry can show (an absolute
// path to a PNG, SVG or XPM file), not an icon inside a Windows program.
bool IsIconImagePath(std::string_view iconText);

// mimeapps.list: the first desktop file ID that [Default Applications] lists
// for the MIME type; nullopt when none. Tolerates CR LF, junk lines and a
// missing group.
std::optional<std::string> MimeAppsDefault(std::string_view text, std::string_view mimeType);

// The text with `desktopId` first in the type's [Default Applications] list;
// every other line, group and comment stays as it was. The group or the key
// is added when missing.
std::string MimeAppsWithDefault(std::string_view text, std::string_view mimeType,
                                std::string_view desktopId);

// The text without `desktopId` in the type's default list, when it is the
// default (first); the key goes when its list becomes empty. Otherwise the
// text is returned unchanged.
std::string MimeAppsWithoutDefault(std::string_view text, std::string_view mimeType,
                                   std::string_view desktopId);

struct MimeTypeDeclaration {
    std::string type;                // "video/x-tarvik-264"
    std::string comment;             // human-readable name
    std::vector<std::string> globs;  // "*.264"; matched ignoring case
};

// A shared-mime-info package (XML) declaring the types.
std::string FormatMimePackage(const std::vector<MimeTypeDeclaration>& types);

}  // namespace core
