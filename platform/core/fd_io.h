// Whole reads and writes on an open descriptor, resumed after interrupted
// calls and short transfers, and the whole read of a file by its path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// How a whole read ended: the bytes it got, and whether it stopped on a failed
// read (errno tells why) rather than at the end of the file.
struct ReadCount {
    size_t bytes = 0;
    bool failed = false;
};

// Reads `size` bytes into `out`, resuming after interrupted calls and short
// reads; fewer only when the file ends or a read fails. What was read before a
// failure stays in `out` and is counted.
ReadCount ReadExactly(int fd, void* out, size_t size);

// The same at `offset`, with the descriptor's position left where it was.
ReadCount ReadAt(int fd, uint64_t offset, void* out, size_t size);

// Writes every byte; false on the first failed write.
bool WriteAll(int fd, std::string_view bytes);

// Appends everything up to the end of the file to `bytes`; false on a read
// error (what was read before it stays appended).
bool ReadToEnd(int fd, std::string& bytes);

// Replaces `bytes` with the whole file at `path`, read to its end (a /proc
// file reports a size of 0); false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace core
