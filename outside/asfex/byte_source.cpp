/*
 * Gives the reading code one bounds-checked way to fetch bytes, from an open file or from memory.
 * Both kinds check a range against a size fixed at creation and succeed only when the whole range
 * was delivered.
 */
#include "outside/asfex/byte_source.h"

#include <unistd.h>

#include <cstring>

#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"

namespace asfex {
namespace {

class FileSource final : public ByteSource {
public:
    // Takes over the descriptor and closes it when destroyed, hence no copying.
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { close(fd_); }

    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t Size() const override { return size_; }

    bool ReadAt(uint64_t offset, void* destination, size_t length) const override {
        // Written as a subtraction because offset + length could wrap. With size 100, offset 90
        // and length 20, 20 exceeds the 10 bytes left.
        if (offset > size_ || length > size_ - offset) return false;
        // A file cut short after opening gives fewer bytes than asked, which counts as failure.
        return core::ReadAt(fd_, offset, destination, length).bytes == length;
    }

private:
    int fd_;
    uint64_t size_;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint64_t Size() const override { return bytes_.size(); }

    bool ReadAt(uint64_t offset, void* destination, size_t length) const override {
        if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
        // An empty span may have a null pointer, which memcpy must not get even for zero bytes.
        if (length != 0) std::memcpy(destination, bytes_.data() + offset, length);
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path) {
    uint64_t size = 0;
    const int fd = core::OpenRegularFile(path.c_str(), &size);
    if (fd < 0) return nullptr;
    return std::make_unique<FileSource>(fd, size);
}

std::unique_ptr<ByteSource> MemorySource(std::span<const uint8_t> bytes) {
    return std::make_unique<MemoryByteSource>(bytes);
}

}  // namespace asfex
