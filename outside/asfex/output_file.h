// The file a writer fills: created under a temporary name beside its target
// and renamed into place only when complete, removed otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace asfex {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // 0 or ASF_E_OPEN.
    int Create(const std::string& target);
    // Results: 0, ASF_E_DISK_FULL (no space, size limit or quota) or ASF_E_WRITE.
    int Append(std::span<const uint8_t> bytes);
    int WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Syncs, closes and renames into place; the file is then kept.
    int Commit();

    uint64_t Size() const { return size_; }
    const std::string& TemporaryPath() const { return temporary_; }

private:
    int fd_ = -1;
    std::string target_;
    std::string temporary_;
    uint64_t size_ = 0;
    bool committed_ = false;
};

}  // namespace asfex
