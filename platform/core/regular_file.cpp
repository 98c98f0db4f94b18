/*
 * Opens a path first and then judges what was opened through the descriptor, so the object that
 * was checked is the one the caller reads, even if the name changes meanwhile. Refusals meet at
 * one exit that closes the descriptor and reports through errno, and OpenFailureReason can later
 * turn that code into text.
 */
#include "platform/core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/log_sink.h"

namespace core {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Readers that look again (the settings are read on every lookup) would
// repeat the line: each name is told once a run.
bool FirstRefusalOf(const char* path) {
    // The set is shared by all threads, so the mutex covers the insert. Paths are compared as
    // spelled: two spellings of one file are told separately.
    static std::mutex lock;
    static std::set<std::string> told;
    const std::lock_guard<std::mutex> hold(lock);
    return told.insert(path).second;
}

}  // namespace

int OpenRegularFile(const char* path, uint64_t* size) {
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer that never comes.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat status {};
    int refusal = 0;
    if (fstat(fd, &status) != 0)
        refusal = errno;
    else if (S_ISDIR(status.st_mode))
        refusal = EISDIR;
    else if (!S_ISREG(status.st_mode)) {
        refusal = EINVAL;
        if (FirstRefusalOf(path))
            WriteLogLine(2, "%s is not a regular file (%s): refused", path, KindOf(status.st_mode));
    }
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refusal = errno;
    if (refusal != 0) {
        close(fd);
        // Set after close and the log call, since either may overwrite errno.
        errno = refusal;
        return -1;
    }
    if (size != nullptr) *size = static_cast<uint64_t>(status.st_size);
    return fd;
}

std::string OpenFailureReason(const char* path, int error) {
    struct stat status {};
    // EINVAL can have other causes, so the path is looked at again; if it now names a regular
    // file, a folder or nothing, the system's text is used.
    if (error == EINVAL && path != nullptr && stat(path, &status) == 0 && !S_ISREG(status.st_mode) &&
        !S_ISDIR(status.st_mode))
        return std::string("not a regular file (") + KindOf(status.st_mode) + ")";
    return strerror(error);
}

bool OpensAsRegularFile(const char* path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace core
