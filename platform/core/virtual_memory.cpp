/*
 * Backs a growing buffer with plain mmap calls: a reservation is a private mapping with no access,
 * mprotect opens and closes its pages, and madvise drops their contents.
 */
#include "platform/core/virtual_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace core {

size_t PageSize() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void* ReserveAddressSpace(size_t bytes) {
    if (bytes == 0) return nullptr;
    void* base = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return base == MAP_FAILED ? nullptr : base;
}

bool CommitPages(void* at, size_t bytes) {
    // `at` must lie on a page boundary, or mprotect fails.
    return bytes == 0 || mprotect(at, bytes, PROT_READ | PROT_WRITE) == 0;
}

bool DecommitPages(void* at, size_t bytes) {
    if (bytes == 0) return true;
    // When madvise fails, mprotect is skipped and the pages stay accessible.
    return madvise(at, bytes, MADV_DONTNEED) == 0 && mprotect(at, bytes, PROT_NONE) == 0;
}

bool ReleaseAddressSpace(void* base, size_t bytes) {
    return base == nullptr || munmap(base, bytes) == 0;
}

}  // namespace core
