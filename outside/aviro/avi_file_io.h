// Whole reads and writes at 64-bit offsets of an open descriptor, resumed
// after short transfers, so a file's position is never shared state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace aviro {

// The number of bytes read: `count` unless the file ends (errno 0) or a
// read fails (errno set by it).
size_t ReadAt(int fd, uint64_t offset, void* buffer, size_t count);
// True when every byte was written.
bool WriteAt(int fd, uint64_t offset, const void* data, size_t count);
// The file's size, or 0 when it cannot be told.
uint64_t FileSize(int fd);

}  // namespace aviro
