// Whole reads and writes on an open descriptor, resumed after interrupted
// calls and short transfers, and the whole read of a file by its path.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Writes every byte; false on the first failed write.
bool WriteAll(int fd, std::string_view bytes);

// Appends everything up to the end of the file to `bytes`; false on a read
// error (what was read before it stays appended).
bool ReadToEnd(int fd, std::string& bytes);

// Replaces `bytes` with the whole file at `path`, read to its end (a /proc
// file reports a size of 0); false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace core
