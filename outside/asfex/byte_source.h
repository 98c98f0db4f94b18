// Where a reader's bytes come from: a file, read with pread so that several
// cursors of one reader can share it, or a block of memory (the fuzz target).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace asfex {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual uint64_t Size() const = 0;
    // Reads exactly `length` bytes at `offset`; false when they are not all there
    // or the read fails.
    virtual bool ReadAt(uint64_t offset, void* destination, size_t length) const = 0;
};

// Null when the file cannot be opened; the size is taken at open, so a file
// still being written reads as the part that existed then.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path);

// The bytes must outlive the source.
std::unique_ptr<ByteSource> MemorySource(std::span<const uint8_t> bytes);

}  // namespace asfex
