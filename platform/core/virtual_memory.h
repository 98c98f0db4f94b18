// Address space reserved without memory behind it, then committed and
// decommitted page by page, for buffers that grow in place instead of moving
// their data at every step.
#pragma once

#include <cstddef>

namespace core {

// The system's page size.
size_t PageSize();

// Reserves `bytes` (rounded up to pages) of inaccessible address space that
// takes no memory or swap until committed. Null on failure.
void* ReserveAddressSpace(size_t bytes);
// Makes the pages of [at, at + bytes) readable and writable.
bool CommitPages(void* at, size_t bytes);
// Gives the pages' memory back and makes them inaccessible again; the range
// stays reserved and reads as zeros once committed anew.
bool DecommitPages(void* at, size_t bytes);
// Returns a whole reservation made by ReserveAddressSpace.
bool ReleaseAddressSpace(void* base, size_t bytes);

}  // namespace core
