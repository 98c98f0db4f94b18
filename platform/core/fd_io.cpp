/*
 * Moves bytes through descriptors and hides short transfers and interrupted calls. Each basic
 * function hands one system call to MoveWhole, which repeats it; the functions that read to the
 * end build on ReadExactly. In a read count, fewer bytes without the failed flag mean the end of
 * the file, and bytes tells what was moved even after a failure.
 */
#include "platform/core/fd_io.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/log_sink.h"
#include "platform/core/regular_file.h"

namespace core {

namespace {

// Repeats step(at, done, count), one read or write of up to `count` bytes at
// `at` with `done` bytes of the request already moved, until the request is
// done, a call fails or one moves nothing (the end of a file being read).
template <typename Count, typename Byte, typename Step>
Count MoveWhole(Byte* bytes, size_t size, Step&& step) {
    Count count;
    while (count.bytes < size) {
        const ssize_t moved = step(bytes + count.bytes, count.bytes, size - count.bytes);
        // An interrupted call moved nothing, so the same step is repeated.
        if (moved < 0 && errno == EINTR) continue;
        count.failed = moved < 0;
        if (moved <= 0) break;
        count.bytes += static_cast<size_t>(moved);
    }
    return count;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    const WriteCount put = MoveWhole<WriteCount>(
        bytes.data(), bytes.size(), [fd](const char* from, size_t, size_t count) { return write(fd, from, count); });
    return put.bytes == bytes.size();
}

WriteCount WriteAt(int fd, uint64_t offset, const void* data, size_t size) {
    return MoveWhole<WriteCount>(static_cast<const char*>(data), size,
                                 [fd, offset](const char* from, size_t done, size_t count) {
                                     // The file position is not used, so each repeat adds what is
                                     // done: offset 100 with 40 bytes written continues at 140.
                                     return pwrite(fd, from, count, static_cast<off_t>(offset + done));
                                 });
}

WriteCount SendAll(int fd, const void* data, size_t size) {
    return MoveWhole<WriteCount>(static_cast<const char*>(data), size, [fd](const char* from, size_t, size_t count) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE failure instead of a SIGPIPE.
        return send(fd, from, count, MSG_NOSIGNAL);
    });
}

ReadCount ReadExactly(int fd, void* out, size_t size) {
    return MoveWhole<ReadCount>(static_cast<char*>(out), size,
                                [fd](char* into, size_t, size_t count) { return read(fd, into, count); });
}

ReadCount ReadAt(int fd, uint64_t offset, void* out, size_t size) {
    return MoveWhole<ReadCount>(static_cast<char*>(out), size, [fd, offset](char* into, size_t done, size_t count) {
        return pread(fd, into, count, static_cast<off_t>(offset + done));
    });
}

bool ReadToEnd(int fd, std::string& bytes) {
    char chunk[65536];
    for (;;) {
        const ReadCount got = ReadExactly(fd, chunk, sizeof chunk);
        // Appended before the failure check, so the caller keeps what arrived before an error.
        bytes.append(chunk, got.bytes);
        if (got.failed) return false;
        if (got.bytes < sizeof chunk) return true;
    }
}

bool ReadSmallFileToEnd(int fd, const std::string& path, std::string& bytes, uint64_t limit) {
    struct stat status {};
    // A regular file that is too large is refused by its size before reading; anything else starts
    // at 0 and is judged by the count below.
    uint64_t size = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
    const size_t before = bytes.size();
    if (size <= limit) {
        char chunk[65536];
        // Counts the bytes really read, as a pipe has no size and a file can grow. Reading stops
        // at most one chunk past the limit.
        for (size = 0; size <= limit;) {
            const ReadCount got = ReadExactly(fd, chunk, sizeof chunk);
            bytes.append(chunk, got.bytes);
            size += got.bytes;
            if (got.failed) return false;
            if (got.bytes < sizeof chunk) break;
        }
    }
    if (size <= limit) return true;
    // Takes back only what this call appended.
    bytes.resize(before);
    WriteLogLine(2, "%s holds more than %llu bytes: not read", path.c_str(), static_cast<unsigned long long>(limit));
    // Set after logging, which could change errno.
    errno = EFBIG;
    return false;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    const int fd = OpenRegularFile(path.c_str());
    if (fd < 0) return false;
    // Comes after the open, so a file that cannot be opened leaves the caller's bytes alone.
    bytes.clear();
    const bool read = ReadSmallFileToEnd(fd, path, bytes);
    close(fd);
    return read;
}

}  // namespace core
