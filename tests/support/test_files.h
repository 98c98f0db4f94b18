// Plain file access for tests, independent of the code under test.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

namespace testsupport {

// Creates or replaces the file with exactly these bytes.
void WriteFile(const std::string& path, const std::string& content);
// The whole file; "" when it cannot be read.
std::string ReadFile(const std::string& path);

// Every regular file below `folder`, read one after another (the logs of
// all modules under the state folder, say).
std::string ReadTree(const std::string& folder);

// The names in a folder, sorted, without "." and ".."; none when it cannot
// be read.
std::vector<std::string> FolderNames(const std::string& folder);

// Without following a link: a dangling link exists, a link to a folder is
// no folder.
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
// st_mode of what the path leads to; 0 when nothing is there.
mode_t ModeOf(const std::string& path);
// The target text of a link; "" when the path is no link.
std::string ReadLink(const std::string& path);

// Sets the modification time and leaves the access time alone.
void SetModified(const std::string& path, time_t seconds, long nanoseconds = 0);

}  // namespace testsupport
