// Whole reads and writes on an open descriptor, resumed after interrupted
// calls and short transfers.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Writes every byte; false on the first failed write.
bool WriteAll(int fd, std::string_view bytes);

// Appends everything up to the end of the file to `bytes`; false on a read
// error (what was read before it stays appended).
bool ReadToEnd(int fd, std::string& bytes);

}  // namespace core
