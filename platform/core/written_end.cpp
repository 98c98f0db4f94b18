#include "platform/core/written_end.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/fd_io.h"

namespace core {
namespace {

constexpr size_t kZeroBlock = 1 << 20;

enum class Data { Some, None, Unknown };

// Whether the file system holds data anywhere in [at, end).
Data DataFrom(int fd, uint64_t at, uint64_t end) {
    const off_t data = lseek(fd, static_cast<off_t>(at), SEEK_DATA);
    if (data >= 0) return static_cast<uint64_t>(data) < end ? Data::Some : Data::None;
    return errno == ENXIO ? Data::None : Data::Unknown;
}

// The end of the last stored data in [from, end): halving keeps data in
// [low, end) and none in [high, end), so it takes some forty calls whatever
// the size. `end` when the file system cannot tell.
uint64_t LastDataEnd(int fd, uint64_t from, uint64_t end) {
    if (from >= end) return from;
    const Data atLast = DataFrom(fd, end - 1, end);
    if (atLast != Data::None) return end;
    if (DataFrom(fd, from, end) != Data::Some) return from;
    uint64_t low = from, high = end - 1;
    while (high - low > 1) {
        const uint64_t middle = low + (high - low) / 2;
        (DataFrom(fd, middle, end) == Data::Some ? low : high) = middle;
    }
    return high;
}

bool AllZero(const uint8_t* bytes, size_t count) {
    return count == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0);
}

}  // namespace

uint64_t WrittenEnd(int fd, uint64_t from, uint64_t end) {
    const off_t position = lseek(fd, 0, SEEK_CUR);
    uint64_t at = LastDataEnd(fd, from, end);
    if (position >= 0) lseek(fd, position, SEEK_SET);
    std::vector<uint8_t> block(static_cast<size_t>(std::min<uint64_t>(kZeroBlock, at - std::min(at, from))));
    while (at > from) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(block.size(), at - from));
        const uint64_t start = at - count;
        if (ReadAt(fd, start, block.data(), count).bytes != count) return at;
        if (!AllZero(block.data(), count)) {
            size_t last = count;
            while (block[last - 1] == 0) --last;
            return start + last;
        }
        at = start;
    }
    return from;
}

}  // namespace core
