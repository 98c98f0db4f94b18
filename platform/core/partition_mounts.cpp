/*
 * Finds the block device mounted at a folder, then the mount folders of the higher-numbered
 * partitions on the same disk. The device name joins the two sources: the mount table leads from
 * the folder to the name, and the block-device folder leads from the name to the disk, whose
 * entries include the sibling partitions. The shorter overload only supplies the live table and
 * folder to the longer one. If the partition cannot be identified, the result is empty.
 */
#include "platform/core/partition_mounts.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/core/mount_table.h"

namespace core {

namespace {

namespace fs = std::filesystem;

std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The kernel's name of a mount source: "/dev/sdb1" gives "sdb1"; a link such
// as "/dev/mapper/x" or "/dev/disk/by-label/x" is followed first.
std::string DeviceNameOfSource(const std::string& source) {
    std::error_code error;
    const fs::path resolved = fs::canonical(source, error);
    // A source that cannot be resolved still gives its own last component.
    const fs::path path = error ? fs::path(source) : resolved;
    return path.filename().string();
}

// A folder without a readable "partition" file gives nullopt, which lets the sibling loop pass
// over the disk's other entries.
std::optional<unsigned> PartitionNumber(const fs::path& deviceFolder) {
    FILE* file = std::fopen((deviceFolder / "partition").c_str(), "re");
    if (file == nullptr) return std::nullopt;
    char text[32] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    unsigned number = 0;
    // Parsing stops at the first non-digit, so "3\n" gives 3.
    const auto [end, error] = std::from_chars(text, text + length, number);
    if (error != std::errc() || end == text) return std::nullopt;
    return number;
}

// The last mount of a device wins: it is the one on top.
std::string MountFolderOfDevice(const std::vector<MountEntry>& mounts, const std::string& name) {
    std::string folder;
    for (const MountEntry& entry : mounts) {
        if (IsBlockDeviceMount(entry) && DeviceNameOfSource(entry.source) == name)
            folder = entry.mountFolder;
    }
    return folder;
}

}  // namespace

std::vector<std::string> PartitionMountFolders(const std::string& mountFolder,
                                               std::string_view mountTable,
                                               const std::string& blockFolder) {
    const std::string wanted = WithoutTrailingSlashes(mountFolder);
    const std::vector<MountEntry> mounts = ParseMountTable(mountTable);
    std::string device;
    for (const MountEntry& entry : mounts) {
        if (IsBlockDeviceMount(entry) && WithoutTrailingSlashes(entry.mountFolder) == wanted)
            device = DeviceNameOfSource(entry.source);
    }
    if (device.empty()) return {};

    std::error_code error;
    // The entries of /sys/class/block are links; only the resolved folder has the disk as its
    // parent.
    const fs::path partition = fs::canonical(fs::path(blockFolder) / device, error);
    if (error) return {};
    const std::optional<unsigned> ownNumber = PartitionNumber(partition);
    if (!ownNumber) return {};

    std::vector<std::pair<unsigned, std::string>> later;
    for (const fs::directory_entry& sibling :
         fs::directory_iterator(partition.parent_path(), error)) {
        const std::optional<unsigned> number = PartitionNumber(sibling.path());
        if (number && *number > *ownNumber)
            later.emplace_back(*number, sibling.path().filename().string());
    }
    // Directory order is unspecified. Pairs compare by number first, so partition 10 follows 2,
    // which sorting by name would reverse.
    std::sort(later.begin(), later.end());

    std::vector<std::string> folders{wanted};
    // With partition 2 unmounted and partition 3 at "/mnt/c", asking for partition 1 gives its
    // folder, "", "/mnt/c".
    for (const auto& [number, name] : later) folders.push_back(MountFolderOfDevice(mounts, name));
    return folders;
}

std::vector<std::string> PartitionMountFolders(const std::string& mountFolder) {
    return PartitionMountFolders(mountFolder, ReadMountTable(), "/sys/class/block");
}

}  // namespace core
