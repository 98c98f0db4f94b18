#include "platform/core/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/folders.h"

namespace core {

namespace {

bool IsUsableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(const std::string& name) {
    if (!IsUsableName(name)) {
        return;
    }
    const std::string path = RuntimeDir() + name + ".lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        return;
    }
    int result;
    do {
        result = flock(fd_, LOCK_EX | LOCK_NB);
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::Held;
        return;
    }
    state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Failed;
    close(fd_);
    fd_ = -1;
}

SingleInstanceLock::~SingleInstanceLock() {
    // The file stays: unlinking it would let two processes each hold a lock
    // on a different file of the same name.
    if (fd_ >= 0) {
        close(fd_);
    }
}

}  // namespace core
