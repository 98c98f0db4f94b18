/*
 * Works out folder paths from the executable, the environment and the password database, and maps
 * drive letters onto mount folders. Folder texts are built with a trailing '/', so callers append
 * a name directly, while mount folders are stored without one. The program folder comes from a
 * value computed once unless an override is published through an atomic pointer. The drive table
 * is shared by all callers under its own mutex, and path normalisation reads it through the
 * resolver.
 */
#include "platform/core/folders.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/atomic_file.h"
#include "platform/core/fd_io.h"
#include "platform/core/owner_only.h"

namespace core {
namespace {

constexpr const char* kAppFolder = "CorvanePlayer/";

struct ProgramFolders {
    std::string folder;
    std::string parent;
};

std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string ParentOf(const std::string& folder) {
    // Trailing slashes go first, so "/opt/app/" gives "/opt/" rather than itself. The root stays
    // "/", and a text without any slash gives "".
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return "";
    return trimmed.substr(0, slash + 1);
}

ProgramFolders MakeProgramFolders(std::string folder) {
    folder = WithTrailingSlash(std::move(folder));
    std::string parent = ParentOf(folder);
    return {std::move(folder), std::move(parent)};
}

const ProgramFolders& RealProgramFolders() {
    // A module may ask first from an engine thread; a local static is
    // initialised exactly once whichever thread gets there first.
    static const ProgramFolders real = [] {
        std::unique_ptr<char, decltype(&free)> path(realpath("/proc/self/exe", nullptr), &free);
        // When the link cannot be resolved, both folders stay empty for the rest of the process,
        // as the static is not computed again.
        if (!path) return ProgramFolders{};
        return MakeProgramFolders(ParentOf(path.get()));
    }();
    return real;
}

// Every folder set through the hook is kept, so that a reference or c_str()
// handed out before the next change never dangles.
struct ProgramFolderOverrides {
    std::mutex mutex;
    // A deque leaves its elements where they are when one is added at the end; a vector could move
    // them and break the published pointer.
    std::deque<ProgramFolders> history;
    std::atomic<const ProgramFolders*> current{nullptr};
};

ProgramFolderOverrides& Overrides() {
    static ProgramFolderOverrides overrides;
    return overrides;
}

const ProgramFolders& CurrentProgramFolders() {
    // Readers take no lock: the acquire pairs with the release store in the setter, so a new
    // pointer comes with a fully built entry.
    const ProgramFolders* overridden = Overrides().current.load(std::memory_order_acquire);
    return overridden ? *overridden : RealProgramFolders();
}

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

std::string HomeFolder() {
    const char* home = getenv("HOME");
    if (IsAbsolute(home)) return WithTrailingSlash(home);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // The strings in the passwd entry point into this buffer, so the folder is copied into a
    // std::string before the function returns. An entry that does not fit counts as not found.
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        IsAbsolute(found->pw_dir))
        return WithTrailingSlash(found->pw_dir);
    return "/";
}

// The XDG base folder named by `variable`, else `fallback` below the home.
// The XDG base-directory rules say to ignore a relative value.
std::string XdgBase(const char* variable, const char* fallback) {
    const char* value = getenv(variable);
    if (IsAbsolute(value)) return WithTrailingSlash(value);
    return HomeFolder() + fallback;
}

std::string AppFolderBelow(const std::string& base) {
    std::string folder = base + kAppFolder;
    // The result is not looked at: the caller gets the path even when the folder could not be
    // made, and its first use of the path fails instead.
    MakePrivateFolders(folder);
    return folder;
}

struct DriveMap {
    std::mutex mutex;
    std::map<char, std::string> mounts;
};

DriveMap& Drives() {
    static DriveMap drives;
    return drives;
}

bool IsDriveLetter(char letter) {
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

// Expects a letter: 'd' and 'D' both give 'D', so the two spellings share one entry in the map.
char DriveKey(char letter) { return letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter; }

}  // namespace

const std::string& ProgramFolder() { return CurrentProgramFolders().folder; }

const std::string& ProgramParentFolder() { return CurrentProgramFolders().parent; }

void SetProgramFolderForTesting(const std::string& folder) {
    ProgramFolderOverrides& overrides = Overrides();
    // The mutex orders the writers, which change the history; readers go through the atomic
    // pointer alone.
    std::lock_guard<std::mutex> lock(overrides.mutex);
    if (folder.empty()) {
        overrides.current.store(nullptr, std::memory_order_release);
        return;
    }
    overrides.history.push_back(MakeProgramFolders(folder));
    overrides.current.store(&overrides.history.back(), std::memory_order_release);
}

std::string ConfigDir() { return AppFolderBelow(XdgBase("XDG_CONFIG_HOME", ".config/")); }

std::string StateDir() { return AppFolderBelow(XdgBase("XDG_STATE_HOME", ".local/state/")); }

std::string CacheDir() { return AppFolderBelow(XdgBase("XDG_CACHE_HOME", ".cache/")); }

std::string RuntimeDir() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (!IsAbsolute(runtime)) return CacheDir();
    return AppFolderBelow(WithTrailingSlash(runtime));
}

std::string DataDir() { return XdgBase("XDG_DATA_HOME", ".local/share/"); }

std::string SeedConfigFile(const std::string& name) {
    const std::string target = ConfigDir() + name;
    struct stat st {};
    // Only a name that is really absent is seeded. lstat lets a dangling link count as present, so
    // a link the user placed is not replaced, and any other error leaves the path untouched.
    if (lstat(target.c_str(), &st) == 0 || errno != ENOENT) return target;
    std::string bytes;
    if (ReadWholeFile(ProgramFolder() + name, bytes)) ReplaceFileAtomically(target, bytes);
    return target;
}

bool MakeFolders(const std::string& path, mode_t mode) {
    if (path.empty()) return false;
    // The search starts at 1 to skip the root. For "/a/b/c" the loop makes "/a" and "/a/b", and
    // the call after it makes the last folder; those that exist fail with EEXIST, which does no
    // harm.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        // Failures on the way show in the final check.
        mkdir(path.substr(0, slash).c_str(), mode);
    }
    mkdir(path.c_str(), mode);
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakePrivateFolders(const std::string& path) {
    if (!MakeFolders(path, 0700)) return false;
    // Only the last folder is narrowed; parents that already existed keep their modes.
    NarrowToOwnerOnly(path);
    return true;
}

void RegisterDrive(char letter, std::string mountFolder) {
    if (!IsDriveLetter(letter)) return;
    while (mountFolder.size() > 1 && mountFolder.back() == '/') mountFolder.pop_back();
    DriveMap& drives = Drives();
    std::lock_guard<std::mutex> lock(drives.mutex);
    // Registering a letter again replaces its earlier mount folder.
    drives.mounts[DriveKey(letter)] = std::move(mountFolder);
}

void UnregisterDrive(char letter) {
    DriveMap& drives = Drives();
    std::lock_guard<std::mutex> lock(drives.mutex);
    drives.mounts.erase(DriveKey(letter));
}

std::optional<std::string> ResolveDrive(char letter) {
    DriveMap& drives = Drives();
    std::lock_guard<std::mutex> lock(drives.mutex);
    const auto found = drives.mounts.find(DriveKey(letter));
    if (found == drives.mounts.end()) return std::nullopt;
    // Returns a copy made under the lock, which stays usable if another thread changes the table
    // afterwards.
    return found->second;
}

std::string NormalizePath(std::string_view path) {
    std::string local(path);
    for (char& c : local)
        if (c == '\\') c = '/';
    // A path without a drive letter is done here, relative ones included.
    if (local.size() < 2 || local[1] != ':' || !IsDriveLetter(local[0])) return local;
    const std::optional<std::string> mount = ResolveDrive(local[0]);
    if (!mount) return "";
    const std::string_view rest = std::string_view(local).substr(2);
    if (rest.empty()) return *mount;
    // A root mount is dropped so that the result does not begin with "//". With D: on
    // "/media/usb", "D:\a\b" gives "/media/usb/a/b", and "D:a" gives "/media/usb/a" because the
    // missing slash is added.
    std::string result = *mount == "/" ? std::string() : *mount;
    if (rest.front() != '/') result += '/';
    result += rest;
    return result;
}

}  // namespace core
