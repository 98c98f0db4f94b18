#include "outside/aviro/avi_file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/fd_io.h"

namespace aviro {

size_t ReadAt(int fd, uint64_t offset, void* buffer, size_t count) {
    return core::ReadAt(fd, offset, buffer, count).bytes;
}

bool WriteAt(int fd, uint64_t offset, const void* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t put = pwrite(fd, static_cast<const uint8_t*>(data) + done, count - done,
                                   static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

uint64_t FileSize(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

}  // namespace aviro
