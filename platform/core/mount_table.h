// The one reader of the kernel's mount table (/proc/self/mounts format):
// fields split at blanks with their octal escapes decoded, and the changes
// between two readings. Mount folders carry volume labels chosen by whoever
// formatted the drive, so any bytes may appear in them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

struct MountEntry {
    std::string source;       // "/dev/sdb1", "tmpfs", ...
    std::string mountFolder;  // raw bytes, not necessarily UTF-8
    std::string type;         // "" when the line stops before it
    std::string options;

    bool operator==(const MountEntry&) const = default;
};

// One entry per line that has a non-empty source and mount folder, in table
// order; other lines are passed over. "\040", "\011", "\012" and "\134" (any
// backslash and three octal digits up to \377) become the byte they name.
std::vector<MountEntry> ParseMountTable(std::string_view text);

// The table of this process, or "" when it cannot be read.
std::string ReadMountTable(const std::string& path = "/proc/self/mounts");

// A file system on a block device: its source is a path under "/dev/".
bool IsBlockDeviceMount(const MountEntry& entry);

// What went from `before` and what came in `after`, each in its table's
// order. Entries compare by source and mount folder, counted: a folder
// mounted twice and unmounted once is one removal; a remount that changes
// only the options is no change; a move is a removal and an arrival.
struct MountChanges {
    std::vector<MountEntry> removed;
    std::vector<MountEntry> added;
};
MountChanges DiffMounts(const std::vector<MountEntry>& before,
                        const std::vector<MountEntry>& after);

}  // namespace core
