// Where disk n of a recorder's disk set is. A disk is a folder holding
// "reclog.bin" and the data files: a partition's mount folder, or one of the
// "Tarvik<nn>" folders of a set copied into one folder. Fixed names are
// looked up exactly first, then ignoring ASCII case (FAT media and copies
// differ in case). Every result ends in '/'; "" means no such disk.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The longest root a disk index keeps.
inline constexpr size_t kMaxIndexRootLength = 255;

// The folder form: root/Tarvik<nn>/.
std::string TarvikDiskFolder(std::string_view root, unsigned disk);

// The drive-letter form, used for indexes and data files alike:
// - "X:" or "X:\...": the mount folder of drive X + disk;
// - a folder holding Tarvik<nn> folders: its Tarvik<disk> folder;
// - a folder holding "reclog.bin": itself for disk 0, else the mount folder
//   of the disk-th partition after the one mounted there.
// Relative and over-long roots give "".
std::string DiskFolder(std::string_view root, unsigned disk);

// The same with the partition rule answered by `partitionMountFolders`
// (core::PartitionMountFolders on this system).
using PartitionMountLister = std::function<std::vector<std::string>(const std::string&)>;
std::string DiskFolder(std::string_view root, unsigned disk,
                       const PartitionMountLister& partitionMountFolders);

// folder + name when an entry of that name (exactly, else ignoring case)
// and kind is there; "" otherwise. `folder` ends in '/'.
std::string FindDiskEntry(const std::string& folder, const std::string& name, bool wantFolder);

// The name of entry n's data file, "%08d.dat".
std::string DataFileName(unsigned entry);
