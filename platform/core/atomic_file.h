// Replacing a file's content so that a reader sees either the old or the new
// bytes, never a mix, and a failed write leaves the old file untouched.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Writes the bytes to a temporary file in the target's folder, syncs it and
// renames it over the target. The target keeps its mode; a symbolic link is
// kept and the file it points to is replaced. Returns false on any failure,
// after removing the temporary file.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Creates a new, empty file with an unpredictable hidden name in the folder
// of `target` and opens it for writing. Its mode is 0666 less the umask, as
// for any newly created file. Returns the descriptor and sets `temporary`, or
// returns -1.
int CreateTemporaryBeside(const std::string& target, std::string& temporary);

// Removes what writers killed mid-way left of CreateTemporaryBeside(target):
// the hidden files of its naming in the target's folder. Nothing else is
// touched; failures are ignored.
void RemoveTemporariesBeside(const std::string& target);

}  // namespace core
