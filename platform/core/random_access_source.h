// Reads at any offset from what holds an index file: an open descriptor
// (pread with 64-bit offsets) or bytes in memory, so that loads and table
// reads run the same code on disks and on fuzz input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RandomAccessSource {
public:
    virtual ~RandomAccessSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to `size` bytes from `offset`; fewer at the end, 0 past it or
    // on a read error.
    virtual size_t ReadAt(uint64_t offset, void* out, size_t size) = 0;

    // The file opened read-only; null when it cannot be opened or is no
    // regular file.
    static std::unique_ptr<RandomAccessSource> OpenFile(const std::string& path);
    static std::unique_ptr<RandomAccessSource> FromBytes(std::vector<uint8_t> bytes);
};
