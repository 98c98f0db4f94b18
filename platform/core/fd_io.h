// Whole reads and writes on an open descriptor and whole sends on a socket,
// resumed after interrupted calls and short transfers, and the whole read of
// a file by its path.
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

// How a whole write ended: the bytes written, and whether it stopped on a
// failed write (errno tells why) rather than on one that took nothing.
struct WriteCount {
    size_t bytes = 0;
    bool failed = false;
};

// Writes every byte; false on the first failed write or one that takes
// nothing.
bool WriteAll(int fd, std::string_view bytes);

// Writes `size` bytes at `offset`, resuming after interrupted calls and short
// writes, with the descriptor's position left where it was; fewer only when a
// write fails or takes nothing.
WriteCount WriteAt(int fd, uint64_t offset, const void* data, size_t size);

// Sends `size` bytes on a socket the same way, without the broken-pipe
// signal: a peer that has gone is a failed send.
WriteCount SendAll(int fd, const void* data, size_t size);

// Appends everything up to the end of the file to `bytes`; false on a read
// error (what was read before it stays appended).
bool ReadToEnd(int fd, std::string& bytes);

// Settings, language texts and the other small files read whole are refused
// past this size, far beyond any real one.
inline constexpr uint64_t kSmallFileLimit = uint64_t{16} << 20;

// ReadToEnd for a small file: false with errno EFBIG, `bytes` as it was and
// a log line naming `path`, when the file holds more than `limit` bytes (by
// its size or by what reading finds).
bool ReadSmallFileToEnd(int fd, const std::string& path, std::string& bytes, uint64_t limit = kSmallFileLimit);

// Replaces `bytes` with the whole small file at `path`, read to its end (a
// /proc file reports a size of 0); false when it cannot be opened or read,
// or holds more than kSmallFileLimit bytes.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace core
