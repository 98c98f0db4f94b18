/*
 * Both overloads read a file's mode and, where the effective user owns it and a group or other bit
 * is set, write it back without those bits.
 */
#include "platform/core/owner_only.h"

#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

constexpr mode_t kGroupAndOthers = 077;

bool WiderThanOwner(const struct stat& st) {
    return st.st_uid == geteuid() && (st.st_mode & kGroupAndOthers) != 0;
}

}  // namespace

void NarrowToOwnerOnly(const std::string& path) {
    // A trailing '/' would make lstat follow a link.
    std::string bare = path;
    while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
    struct stat st {};
    if (lstat(bare.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || !WiderThanOwner(st)) return;
    // The mask 07777 drops the file-type bits from st_mode, so 0100644 is set as 0600.
    chmod(bare.c_str(), st.st_mode & ~kGroupAndOthers & 07777);
}

void NarrowToOwnerOnly(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !WiderThanOwner(st)) return;
    fchmod(fd, st.st_mode & ~kGroupAndOthers & 07777);
}

}  // namespace core
