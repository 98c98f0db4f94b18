// Keeps the program's private files and folders (logs, the operation log,
// its folders) to their owner: what it finds wider, from an older run or a
// loose umask, is narrowed to the owner's bits. Only what this user owns is
// changed, and a symbolic link is never followed.
#pragma once

#include <string>

namespace core {

// Takes the group's and others' bits off the file or folder at `path`.
void NarrowToOwnerOnly(const std::string& path);

// The same for an open file.
void NarrowToOwnerOnly(int fd);

}  // namespace core
