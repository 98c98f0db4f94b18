#include "outside/aviro/avi_file_io.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/core/fd_io.h"

namespace aviro {

size_t ReadAt(int fd, uint64_t offset, void* buffer, size_t count) {
    const core::ReadCount read = core::ReadAt(fd, offset, buffer, count);
    // The end of the file is no system error: none from an earlier call may
    // be reported as its reason.
    if (!read.failed) errno = 0;
    return read.bytes;
}

bool WriteAt(int fd, uint64_t offset, const void* data, size_t count) {
    return core::WriteAt(fd, offset, data, count).bytes == count;
}

uint64_t FileSize(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

}  // namespace aviro
