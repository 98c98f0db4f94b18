/*
 * Creates, opens and sweeps named memory segments, each held by a move-only object that owns its
 * mapping. Create and Open both check the name, get a descriptor, map the whole segment and close
 * the descriptor, leaving the reason for a failure in errno. Destroying the object only unmaps;
 * the name lasts until Unlink or a sweep removes it.
 */
#include "platform/core/shared_memory.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

namespace core {

namespace {

// The mapping stays valid after its descriptor is closed, which both callers rely on. MAP_FAILED
// is not null, so it is translated for their null checks.
uint8_t* MapWhole(int fd, size_t size) {
    void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
}

// Signal 0 sends nothing and only tests for the process; EPERM means that it exists but may not be
// signalled. Zero and negative values would address process groups.
bool ProcessRuns(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

SharedMemory::SharedMemory(std::string name, uint8_t* data, size_t size)
    : name_(std::move(name)), data_(data), size_(size) {}

// Emptying `other` leaves its destructor nothing to unmap, so the mapping is released once.
SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : name_(std::move(other.name_)), data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        if (data_ != nullptr) munmap(data_, size_);
        name_ = std::move(other.name_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SharedMemory::~SharedMemory() {
    if (data_ != nullptr) munmap(data_, size_);
}

bool IsValidSharedMemoryName(const std::string& name) {
    if (name.size() < 2 || name.size() > 255 || name[0] != '/') return false;
    // The explicit length puts the NUL into the searched set, and starting at 1 skips the leading
    // slash: "/a/b" is refused for the slash at 2.
    return name.find_first_of(std::string("/\0", 2), 1) == std::string::npos;
}

std::optional<SharedMemory> SharedMemory::Create(const std::string& name, size_t size) {
    if (!IsValidSharedMemoryName(name) || size == 0) {
        errno = EINVAL;
        return std::nullopt;
    }
    const int fd = shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    // The umask may have narrowed the mode further; openers insist on 0600.
    uint8_t* data = nullptr;
    // A new segment has size 0, so it must be sized before use: touching a mapped page beyond the
    // end raises SIGBUS.
    if (fchmod(fd, 0600) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0) data = MapWhole(fd, size);
    // Saved because close and shm_unlink may overwrite errno.
    const int error = errno;
    close(fd);
    if (data == nullptr) {
        // The exclusive open proves that this call made the name, so removing it cannot take away
        // another creator's segment.
        shm_unlink(name.c_str());
        errno = error;
        return std::nullopt;
    }
    return SharedMemory(name, data, size);
}

std::optional<SharedMemory> SharedMemory::Open(const std::string& name) {
    if (!IsValidSharedMemoryName(name)) {
        errno = EINVAL;
        return std::nullopt;
    }
    const int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    uint8_t* data = nullptr;
    if (fstat(fd, &status) == 0) {
        // The mask includes the set-user-ID, set-group-ID and sticky bits, so a mode with one of
        // them set is refused too.
        if (status.st_uid != geteuid() || (status.st_mode & 07777) != 0600 || status.st_size <= 0)
            errno = EACCES;
        else
            data = MapWhole(fd, static_cast<size_t>(status.st_size));
    }
    const int error = errno;
    close(fd);
    if (data == nullptr) {
        errno = error;
        return std::nullopt;
    }
    return SharedMemory(name, data, static_cast<size_t>(status.st_size));
}

bool SharedMemory::Unlink(const std::string& name) {
    return IsValidSharedMemoryName(name) && shm_unlink(name.c_str()) == 0;
}

int SweepStaleSharedMemory(const std::string& prefix) {
    DIR* folder = opendir("/dev/shm");
    if (folder == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (prefix.empty() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* first = name.c_str() + prefix.size();
        const char* last = name.c_str() + name.size();
        pid_t pid = 0;
        // With the prefix "app-", the name "app-123-x" gives pid 123 and stops at the dash.
        // "app-123" is skipped because nothing follows the number, and "app-x" because there is no
        // number.
        const auto [end, error] = std::from_chars(first, last, pid);
        if (error != std::errc() || end == first || end == last || *end != '-') continue;
        struct stat status {};
        const std::string path = "/dev/shm/" + name;
        // lstat does not follow a symbolic link, so a link fails the regular-file test.
        if (lstat(path.c_str(), &status) != 0 || status.st_uid != geteuid() || !S_ISREG(status.st_mode)) continue;
        // A pid that the system has since given to another process counts as running, so that
        // segment stays until a later sweep.
        if (ProcessRuns(pid)) continue;
        if (shm_unlink(("/" + name).c_str()) == 0) ++removed;
    }
    closedir(folder);
    return removed;
}

}  // namespace core
