/*
 * Fills a temporary file beside its target and renames it over the target at the end. Create must
 * succeed before any write, and Commit comes last; until Commit has set committed_, the destructor
 * unlinks the temporary. WriteAt keeps size_ at the highest end written, which is where Append
 * goes on.
 */
#include "outside/asfex/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "outside/asfex/asfex.h"
#include "platform/core/atomic_file.h"
#include "platform/core/fd_io.h"

namespace asfex {
namespace {

int WriteError(int error) {
    return error == ENOSPC || error == EFBIG || error == EDQUOT ? ASF_E_DISK_FULL : ASF_E_WRITE;
}

}  // namespace

OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

int OutputFile::Create(const std::string& target) {
    target_ = target;
    fd_ = core::CreateTemporaryBeside(target, temporary_);
    if (fd_ < 0) {
        temporary_.clear();
        return ASF_E_OPEN;
    }
    return 0;
}

int OutputFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
    // Patching 4 bytes at offset 10 of a 100-byte file leaves size_ at 100.
    const core::WriteCount put = core::WriteAt(fd_, offset, bytes.data(), bytes.size());
    // errno is the failed write's until WriteError reads it.
    if (put.bytes > 0 && offset + put.bytes > size_) size_ = offset + put.bytes;
    if (put.failed) return WriteError(errno);
    // A write that makes no progress is reported as the disk being full.
    if (put.bytes < bytes.size()) return ASF_E_DISK_FULL;
    return 0;
}

int OutputFile::Append(std::span<const uint8_t> bytes) { return WriteAt(size_, bytes); }

int OutputFile::Commit() {
    if (fsync(fd_) != 0) return WriteError(errno);
    const int fd = fd_;
    fd_ = -1;
    // fd_ is already -1 here, so the destructor does not close the descriptor a second time if
    // this or the rename fails.
    if (close(fd) != 0) return WriteError(errno);
    if (rename(temporary_.c_str(), target_.c_str()) != 0) return ASF_E_WRITE;
    committed_ = true;
    return 0;
}

}  // namespace asfex
