// Reads at any offset from what holds a file being parsed: an open
// descriptor (pread with 64-bit offsets, so that several cursors can share
// it) or bytes in memory, so that loads and table reads run the same code on
// disks and on fuzz input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace core {

class RandomAccessSource {
public:
    virtual ~RandomAccessSource() = default;
    // For a file, its size when it was opened.
    virtual uint64_t Size() const = 0;
    // Copies up to `size` bytes from `offset`; fewer at the end, 0 past it or
    // on a read error.
    virtual size_t ReadAt(uint64_t offset, void* out, size_t size) const = 0;
    // Copies exactly `size` bytes from `offset`; false when they are not all
    // within Size() (so a file still being written reads as the part that
    // existed at open) or the read fails.
    bool ReadExactly(uint64_t offset, void* out, size_t size) const {
        return offset <= Size() && size <= Size() - offset && ReadAt(offset, out, size) == size;
    }

    // The file opened read-only; null when it cannot be opened or is no
    // regular file.
    static std::unique_ptr<RandomAccessSource> OpenFile(const std::string& path);
    static std::unique_ptr<RandomAccessSource> FromBytes(std::vector<uint8_t> bytes);
};

}  // namespace core
