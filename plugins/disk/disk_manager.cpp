/*
 * Loads a disk set's index and ties the manager's life to a shared pointer: the deleter destroys
 * the manager first, then frees the heap copy of its handle.
 */
#include "plugins/disk/disk_manager.h"

#include "backends/disk_index/diskvale.h"

DiskManager OpenDiskManager(const std::string& root) {
    // The folder form ignores the partition records.
    _PartitionLogInfo_st partitions[4]{};
    const unsigned long handle = VideoIndexManagerInitial(partitions, 4, root.c_str());
    if (handle == 0) return nullptr;
    return DiskManager(new unsigned long(handle), [](const unsigned long* manager) {
        VideoIndexManagerDestory(*manager);
        delete manager;
    });
}
