/*
 * Creates, replaces and reads small files by path. A write first makes sure that a file with
 * owner-only mode is in place and then swaps in the new content; a read returns a bounded head of
 * a regular file.
 */
#include "app/store/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/atomic_file.h"
#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"

namespace {

constexpr mode_t kOwnerOnly = 0600;

}  // namespace

bool CreatePrivateFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd >= 0) return close(fd) == 0;
    struct stat st {};
    // errno still holds the result of open here, because it is tested before stat can overwrite
    // it. Something other than a regular file at the path, such as a folder, counts as failure.
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool WritePrivateFile(const std::string& path, std::string_view bytes) {
    // The replacement takes the mode of the file it replaces before any byte
    // is written into it.
    if (!CreatePrivateFile(path) || chmod(path.c_str(), kOwnerOnly) != 0) return false;
    return core::ReplaceFileAtomically(path, bytes);
}

std::optional<std::string> ReadFileHead(const std::string& path, size_t limit) {
    const int fd = core::OpenRegularFile(path.c_str());
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes(std::in_place, limit, '\0');
    const core::ReadCount got = core::ReadExactly(fd, bytes->data(), limit);
    close(fd);
    if (got.failed) return std::nullopt;
    // A file shorter than the limit gives a shorter string, without the buffer's zero filling.
    bytes->resize(got.bytes);
    return bytes;
}
