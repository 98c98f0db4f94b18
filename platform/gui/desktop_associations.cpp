/*
 * Ties file extensions to a program for the current user by writing plain text files that the
 * desktop reads. The table of extensions steers it: an extension missing there has no MIME type,
 * and the functions that take one then write nothing. Changes to mimeapps.list read the whole
 * text, edit it in memory and write it back only when it differs. None of the writers calls
 * NotifyAssociationsChanged, so a caller runs it after its last change.
 */
#include "platform/gui/desktop_associations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/core/ascii_case.h"
#include "platform/core/atomic_file.h"
#include "platform/core/child_reaper.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"
#include "platform/gui/config_home.h"
#include "platform/gui/file_text.h"

namespace gui {
namespace {

// An empty comment marks a standard type: MimeTypeForExtension still finds it, but OwnMimeTypes
// leaves it out of the package.
struct ExtensionType {
    std::string_view extension;  // without the dot, lower case
    std::string_view mimeType;
    std::string_view comment;  // only for the types our package declares
};

// Our own types for the recorder formats, the standard ones otherwise. Each
// of ours has one extension: a ProgID is registered per extension, and two
// extensions sharing a type would take its default from each other.
constexpr ExtensionType kExtensionTypes[] = {
    {"264", "video/x-tarvik-264", "Vehicle recorder H.264 video (.264)"},
    {"h264", "video/x-tarvik-h264", "Vehicle recorder H.264 video (.h264)"},
    {"grec", "video/x-tarvik-grec", "Vehicle recorder recording (.grec)"},
    {"krv", "video/x-tarvik-krv", "Vehicle recorder recording (.krv)"},
    {"avi", "video/x-msvideo", ""},
    {"mp4", "video/mp4", ""},
};

// The folder name is appended directly, so core::DataDir() has to end in '/'.
std::string ApplicationsFolder() { return core::DataDir() + "applications/"; }
std::string MimePackagesFolder() { return core::DataDir() + "mime/packages/"; }

std::string DesktopFileId(std::string_view progId) { return std::string(progId) + ".desktop"; }

// Writes the file atomically; a new file's folder is made first.
bool ReplaceFileInFolder(const std::string& folder, const std::string& path,
                         const std::string& text) {
    // The write is tried only when the folder is there; 0700 keeps a newly made folder private to
    // the user.
    return core::MakeFolders(folder, 0700) && core::ReplaceFileAtomically(path, text);
}

// The executable `name` in a folder of $PATH; "" when none.
std::string FindInPath(const char* name) {
    // An unset PATH falls back to the usual system folders, while one set to an empty string
    // searches nothing. With "/usr/bin:/bin", the first pass finds ':' at 8, tries
    // "/usr/bin/<name>" and cuts 9 characters, leaving "/bin" for the last pass.
    const char* path = getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const size_t end = folders.find(':');
        const std::string_view folder = folders.substr(0, end);
        // An empty element, as in "/bin::/usr/bin", is skipped and not taken as the current
        // folder.
        if (!folder.empty()) {
            const std::string candidate = std::string(folder) + "/" + name;
            struct stat st {};
            // The regular-file test is needed because a folder can also pass the X_OK check.
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string_view::npos) break;
        folders.remove_prefix(end + 1);
    }
    return "";
}

void StartWithoutWaiting(const char* program, const std::string& argument) {
    const std::string path = FindInPath(program);
    if (path.empty()) return;
    const pid_t pid = core::SpawnProcess(path, {program, argument});
    // The child is handed over for reaping, since nobody here waits for it and it would stay a
    // zombie after it ends.
    if (pid > 0) core::ReapInBackground(pid);
}

}  // namespace

std::string MimeTypeForExtension(std::string_view extension) {
    // Only one leading dot is dropped: ".H264" is folded to "h264" and gives video/x-tarvik-h264,
    // while "..264" keeps a dot and matches nothing.
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    std::string folded;
    for (char c : extension) folded += core::FoldAscii(c);
    for (const auto& entry : kExtensionTypes)
        if (entry.extension == folded) return std::string(entry.mimeType);
    return "";
}

const std::vector<core::MimeTypeDeclaration>& OwnMimeTypes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The row for "264" yields the pattern "*.264".
    static const std::vector<core::MimeTypeDeclaration> types = [] {
        std::vector<core::MimeTypeDeclaration> own;
        for (const auto& entry : kExtensionTypes)
            if (!entry.comment.empty())
                own.push_back({std::string(entry.mimeType), std::string(entry.comment),
                               {"*." + std::string(entry.extension)}});
        return own;
    }();
    return types;
}

std::string BuildOpenCommand(const std::string& programPath) {
    // Only the program path is quoted; %f stays outside, because a field code inside a quoted
    // argument is not expanded.
    return core::QuoteExecArgument(programPath) + " %f";
}

std::string DesktopEntryPath(std::string_view progId) {
    // The explicit length 2 puts the NUL byte into the searched set; a NUL in the name would cut
    // the path short once it is passed on as a C string.
    if (progId.empty() || progId == "." || progId == ".." ||
        progId.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return "";
    return ApplicationsFolder() + DesktopFileId(progId);
}

bool WriteDesktopEntry(std::string_view progId, const std::string& programPath,
                       std::string_view iconText, std::string_view description,
                       std::string_view extension) {
    const std::string path = DesktopEntryPath(progId);
    const std::string mimeType = MimeTypeForExtension(extension);
    // Both checks come before anything is written, so a bad ProgID or an unknown extension leaves
    // the disk untouched.
    if (path.empty() || mimeType.empty()) return false;
    core::DesktopEntryFields fields;
    // An entry without a name is invalid.
    fields.name = std::string(description.empty() ? progId : description);
    fields.exec = BuildOpenCommand(programPath);
    fields.mimeType = mimeType;
    // For other icon texts iconPath keeps its default.
    if (core::IsIconImagePath(iconText)) fields.iconPath = std::string(iconText);
    return ReplaceFileInFolder(ApplicationsFolder(), path, core::FormatDesktopEntry(fields));
}

std::optional<std::string> ReadDesktopExec(std::string_view progId) {
    const std::string path = DesktopEntryPath(progId);
    if (path.empty()) return std::nullopt;
    const auto text = ReadFileText(path);
    // A missing entry reads as empty text and passes this check; its nullopt comes from
    // DesktopEntryExec finding no Exec key. This return is for an entry that exists but cannot be
    // read.
    if (!text) return std::nullopt;
    return core::DesktopEntryExec(*text);
}

bool RemoveDesktopEntry(std::string_view progId) {
    const std::string path = DesktopEntryPath(progId);
    if (path.empty()) return false;
    // An entry that was already missing counts as removed.
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::string MimePackagePath() { return MimePackagesFolder() + "CorvanePlayer.xml"; }

bool WriteMimePackage() {
    return ReplaceFileInFolder(MimePackagesFolder(), MimePackagePath(),
                               core::FormatMimePackage(OwnMimeTypes()));
}

std::string MimeAppsListPath() { return ConfigHome() + "mimeapps.list"; }

bool SetDefaultHandler(std::string_view extension, std::string_view progId) {
    const std::string mimeType = MimeTypeForExtension(extension);
    // The path is not used here; DesktopEntryPath serves as the test that the ProgID can be a file
    // name.
    if (mimeType.empty() || DesktopEntryPath(progId).empty()) return false;
    const std::string path = MimeAppsListPath();
    const auto text = ReadFileText(path);
    // A missing list arrives as empty text and is created below. An unreadable one stops here, as
    // writing would replace the user's other associations.
    if (!text) return false;
    const std::string changed = core::MimeAppsWithDefault(*text, mimeType, DesktopFileId(progId));
    return changed == *text || ReplaceFileInFolder(ConfigHome(), path, changed);
}

std::optional<std::string> DefaultHandler(std::string_view extension) {
    const std::string mimeType = MimeTypeForExtension(extension);
    if (mimeType.empty()) return std::nullopt;
    const auto text = ReadFileText(MimeAppsListPath());
    if (!text) return std::nullopt;
    return core::MimeAppsDefault(*text, mimeType);
}

bool RemoveDefaultHandler(std::string_view extension, std::string_view progId) {
    const std::string mimeType = MimeTypeForExtension(extension);
    // An extension without a type cannot have a default, so there is nothing to drop.
    if (mimeType.empty()) return true;
    const std::string path = MimeAppsListPath();
    const auto text = ReadFileText(path);
    if (!text) return false;
    const std::string changed =
        core::MimeAppsWithoutDefault(*text, mimeType, DesktopFileId(progId));
    // Unchanged text means the ProgID was not the default, which is success without a write.
    return changed == *text || core::ReplaceFileAtomically(path, changed);
}

void NotifyAssociationsChanged() {
    const std::string data = core::DataDir();
    // The tool takes the mime folder itself, the parent of the packages folder that
    // WriteMimePackage fills. Both tools may run at the same time.
    StartWithoutWaiting("update-mime-database", data + "mime");
    StartWithoutWaiting("update-desktop-database", data + "applications");
}

}  // namespace gui
