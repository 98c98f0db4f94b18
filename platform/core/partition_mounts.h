// The mount folders of the partitions that follow a mounted partition on its
// block device, as Windows gives a disk's partitions consecutive drive
// letters. Read from the mount table and the kernel's block-device tree;
// tests hand in both.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// The mount folder of the partition mounted at `mountFolder` first, then one
// text per later partition of the same block device in partition order:
// its mount folder, or "" when it is not mounted. Empty when `mountFolder`
// is not where a partition is mounted.
std::vector<std::string> PartitionMountFolders(const std::string& mountFolder);

// The same from the text of a mount table and a folder laid out as
// /sys/class/block (one entry per block device, a partition's leading into
// its disk's folder and holding a "partition" file with its number).
std::vector<std::string> PartitionMountFolders(const std::string& mountFolder,
                                               std::string_view mountTable,
                                               const std::string& blockFolder);

}  // namespace core
