/*
 * Implements two byte sources behind one interface: one reads from an open descriptor, the other
 * copies out of a vector it owns. Neither keeps a read position, so each read names its offset and
 * reads do not depend on earlier ones.
 */
#include "platform/core/random_access_source.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"

namespace core {
namespace {

class FileSource final : public RandomAccessSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    // The source owns its descriptor; a copy would close the same one twice, hence the deleted
    // copy operations.
    ~FileSource() override { close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t Size() const override { return size_; }

    size_t ReadAt(uint64_t offset, void* out, size_t size) const override {
        // The qualifier is needed, as the plain name would find this member instead of the
        // namespace function.
        return core::ReadAt(fd_, offset, out, size).bytes;
    }

private:
    int fd_;
    uint64_t size_;
};

class MemorySource final : public RandomAccessSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    uint64_t Size() const override { return bytes_.size(); }

    size_t ReadAt(uint64_t offset, void* out, size_t size) const override {
        // An empty request may come with no buffer at all (an empty table's data()).
        if (size == 0 || offset >= bytes_.size()) return 0;
        // The subtraction cannot wrap because `offset` is below the size here. With 10 bytes, a
        // request for 4 at offset 8 copies 2.
        const size_t count = static_cast<size_t>(std::min<uint64_t>(size, bytes_.size() - offset));
        std::memcpy(out, bytes_.data() + offset, count);
        return count;
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<RandomAccessSource> RandomAccessSource::OpenFile(const std::string& path) {
    uint64_t size = 0;
    const int fd = OpenRegularFile(path.c_str(), &size);
    if (fd < 0) return nullptr;
    return std::make_unique<FileSource>(fd, size);
}

std::unique_ptr<RandomAccessSource> RandomAccessSource::FromBytes(std::vector<uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

}  // namespace core
