// Where the written part of a file ends. Recorders preallocate their files,
// so a file may end in megabytes or gigabytes of zeros, stored as a hole or
// written out; a reader that looks for the last record starts here instead
// of walking back through that tail.
#pragma once

#include <cstdint>

namespace core {

// The offset just past the last non-zero byte of [from, end) in `fd`, or
// `from` when every byte there is zero. Holes are passed by the file
// system's SEEK_DATA where it has it, written zeros by reading back in
// large blocks. A failed read stops the search where it stands (nothing
// before it is taken for zeros). The descriptor's position is kept.
uint64_t WrittenEnd(int fd, uint64_t from, uint64_t end);

}  // namespace core
