#include "platform/core/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace core {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

namespace {

// Repeats readSome(into, done, count), one read or pread of up to `count`
// bytes into `into` with `done` bytes of the request already in, until the
// request is filled, the file ends or a read fails.
template <typename ReadSome>
ReadCount ReadWhole(void* out, size_t size, ReadSome&& readSome) {
    ReadCount count;
    while (count.bytes < size) {
        const ssize_t got = readSome(static_cast<char*>(out) + count.bytes, count.bytes, size - count.bytes);
        if (got < 0 && errno == EINTR) continue;
        count.failed = got < 0;
        if (got <= 0) break;
        count.bytes += static_cast<size_t>(got);
    }
    return count;
}

}  // namespace

ReadCount ReadExactly(int fd, void* out, size_t size) {
    return ReadWhole(out, size, [fd](char* into, size_t, size_t count) { return read(fd, into, count); });
}

ReadCount ReadAt(int fd, uint64_t offset, void* out, size_t size) {
    return ReadWhole(out, size, [fd, offset](char* into, size_t done, size_t count) {
        return pread(fd, into, count, static_cast<off_t>(offset + done));
    });
}

bool ReadToEnd(int fd, std::string& bytes) {
    char chunk[65536];
    for (;;) {
        const ReadCount got = ReadExactly(fd, chunk, sizeof chunk);
        bytes.append(chunk, got.bytes);
        if (got.failed) return false;
        if (got.bytes < sizeof chunk) return true;
    }
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bytes.clear();
    const bool read = ReadToEnd(fd, bytes);
    close(fd);
    return read;
}

}  // namespace core
