// The exported calls: a handle is the manager's address. Handle 0 gives the
// empty answer everywhere, and nothing thrown inside leaves a call.
#include <new>

#include "backends/disk_index/diskvale.h"
#include "backends/disk_index/rec_video_index_manager.h"
#include "platform/core/call_guard.h"

namespace {

// Reverses HandleOf. It cannot tell a live manager's address from any other number; callers filter
// out 0 before the pointer is used.
CRecVideoIndexManager* ManagerOf(unsigned long handle) {
    return reinterpret_cast<CRecVideoIndexManager*>(handle);
}

unsigned long HandleOf(CRecVideoIndexManager* manager) {
    return reinterpret_cast<unsigned long>(manager);
}

// Result is deduced from `failure` alone, so the literal handed in has to carry the export's
// return type, as `0u` does for the free-space call and `false` for AddDisk. The handle is tested
// before `call` runs, so the lambdas below use their manager without a null check.
template <class Result, class Call>
Result Guarded(unsigned long handle, Result failure, Call call) {
    if (handle == 0) return failure;
    return core::GuardedCall(failure, [&] { return call(ManagerOf(handle)); });
}

}  // namespace

// The partition table is ignored here: LoadByLetter gets the count and nothing else. The overload
// with a channel count is the one that reads the table.
unsigned long VideoIndexManagerInitial(_PartitionLogInfo_st* /*partitions*/, unsigned char count,
                                       const char* root) {
    CRecVideoIndexManager* manager = new (std::nothrow) CRecVideoIndexManager(root);
    if (manager == nullptr) return 0;
    // The manager exists before loading starts. If the load throws, no handle has gone out and
    // nobody else could free it, which is why a deleter goes along. `0ul` matches the type
    // HandleOf returns.
    return core::GuardedCall(
        0ul,
        [&] {
            manager->LoadByLetter(count);
            return HandleOf(manager);
        },
        [manager] { delete manager; });
}

// The fourth argument selects this overload, which loads from the partition table through
// LoadFolders. Failure gives 0, as in the other one.
unsigned long VideoIndexManagerInitial(_PartitionLogInfo_st* partitions, unsigned char count,
                                       const char* root, unsigned char channelCount) {
    CRecVideoIndexManager* manager = new (std::nothrow) CRecVideoIndexManager(root);
    if (manager == nullptr) return 0;
    return core::GuardedCall(
        0ul,
        [&] {
            manager->LoadFolders(partitions, count, channelCount);
            return HandleOf(manager);
        },
        [manager] { delete manager; });
}

bool VideoIndexManagerAddDisk(unsigned long handle, _PartitionLogInfo_st* partitions,
                              unsigned char count) {
    return Guarded(handle, false, [&](CRecVideoIndexManager* manager) {
        return manager->AddDisk(partitions, count);
    });
}

int VideoIndexManagerGetDateInfo(unsigned long handle, CMyList<_tarvik_date>& days) {
    return Guarded(handle, 0, [&](CRecVideoIndexManager* manager) {
        return manager->GetDateInfo(days);
    });
}

int VideoIndexManagerGetFileInfo(unsigned long handle, unsigned int channelMask,
                                 unsigned int start, unsigned int end,
                                 CMyList<_file_info_st>* lists, unsigned char n) {
    // This mask is 32 bits wide, while the section and event calls take 64, so bits 32 to 63
    // cannot be passed through this call.
    return Guarded(handle, 0, [&](CRecVideoIndexManager* manager) {
        return manager->GetFileInfo(channelMask, start, end, lists, n);
    });
}

int VideoIndexManagerGetSectionInfo(unsigned long handle, unsigned long long channelMask,
                                    unsigned int start, unsigned int end,
                                    CMyList<_sectionInfo_st>* lists, unsigned char n,
                                    unsigned char diskSelector) {
    return Guarded(handle, 0, [&](CRecVideoIndexManager* manager) {
        return manager->GetSectionInfo(channelMask, start, end, lists, n, diskSelector);
    });
}

int VideoIndexManagerGetEventInfo(unsigned long handle, unsigned long long channelMask,
                                  unsigned int typeMask, unsigned int start, unsigned int end,
                                  CMyList<_event_index_info_st>* lists, unsigned char n) {
    return Guarded(handle, 0, [&](CRecVideoIndexManager* manager) {
        return manager->GetEventInfo(channelMask, typeMask, start, end, lists, n);
    });
}

unsigned int VideoIndexManagerGetDiskFreeSpace(unsigned long handle, unsigned char firstDisk,
                                               unsigned char diskCount) {
    return Guarded(handle, 0u, [&](CRecVideoIndexManager* manager) {
        return manager->GetDiskFreeSpace(firstDisk, diskCount);
    });
}

// Must be the last call on a handle: afterwards the number names no manager, and destroying it
// again would delete the same address twice.
void VideoIndexManagerDestory(unsigned long handle) {
    // Checked by hand because Guarded needs a failure value to return and this call has none.
    if (handle == 0) return;
    core::GuardedCall([handle] { delete ManagerOf(handle); });
}

// Wraps around instead of overflowing.
int add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }
