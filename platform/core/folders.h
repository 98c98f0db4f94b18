// Where the program's files live: the program folder beside the executable,
// the per-user XDG folders, and Windows-style paths mapped onto mount folders.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace core {

// The folder of the running program file (symbolic links resolved) with a
// trailing '/'. In a module it is the host program's folder. Computed once;
// the returned reference stays valid for the life of the process.
const std::string& ProgramFolder();

// The parent of ProgramFolder() with a trailing '/' ("/" for the root).
const std::string& ProgramParentFolder();

// Tests only: makes ProgramFolder() report `folder` (a trailing '/' is
// added when missing); an empty text restores the real folder. References
// handed out earlier stay valid.
void SetProgramFolderForTesting(const std::string& folder);

// Per-user folders, each with a trailing '/'. ConfigDir, StateDir, CacheDir
// and RuntimeDir end in "CorvanePlayer/" and are created 0700 when missing;
// RuntimeDir falls back on CacheDir when XDG_RUNTIME_DIR is unset. DataDir is
// $XDG_DATA_HOME (else ~/.local/share) itself and is not created. An unset,
// empty or relative XDG variable takes the usual fallback under $HOME.
std::string ConfigDir();
std::string StateDir();
std::string CacheDir();
std::string RuntimeDir();
std::string DataDir();

// The per-user path of the settings file `name`. When it does not exist yet
// and the program folder holds a default copy, that copy is placed there first.
std::string SeedConfigFile(const std::string& name);

// Creates `path` and every missing parent with `mode`. True when the path is
// a folder afterwards.
bool MakeFolders(const std::string& path, mode_t mode);

// MakeFolders with 0700 for a folder of the program's own (never one the user
// picked): the folder itself is also narrowed to 0700 when it exists wider.
bool MakePrivateFolders(const std::string& path);

// Drive letters ("D:") name mount folders; the removable-drive layer and
// tests register them. Letters compare case-insensitively.
void RegisterDrive(char letter, std::string mountFolder);
void UnregisterDrive(char letter);
std::optional<std::string> ResolveDrive(char letter);

// Turns a path that may come from recorder data or a Windows caller into a
// local one: '\' becomes '/', and a leading drive letter is replaced by its
// mount folder. An unregistered drive letter gives "" so that nothing is
// looked up relative to the working folder by accident.
std::string NormalizePath(std::string_view path);

}  // namespace core
