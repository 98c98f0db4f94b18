#include "app/store/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/atomic_file.h"
#include "platform/core/regular_file.h"

namespace {

constexpr mode_t kOwnerOnly = 0600;

}  // namespace

bool CreatePrivateFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd >= 0) return close(fd) == 0;
    struct stat st {};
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
    std::optional<std::string> bytes(std::in_place);
    char chunk[4096];
    while (bytes && bytes->size() < limit) {
        const size_t want = std::min(sizeof chunk, limit - bytes->size());
        const ssize_t got = read(fd, chunk, want);
        if (got == 0) break;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            bytes.reset();
        else
            bytes->append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return bytes;
}
