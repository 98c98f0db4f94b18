#include "outside/aviro/avi_file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace aviro {

size_t ReadAt(int fd, uint64_t offset, void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(fd, static_cast<uint8_t*>(buffer) + done, count - done,
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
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
