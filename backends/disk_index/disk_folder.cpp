/*
 * Turns a root and a disk number into the folder of that disk. DiskFolder classifies the root as a
 * drive letter, a folder of Tarvik folders or a folder with "reclog.bin", in that order, and the
 * first form that fits decides alone. Failures come back as an empty string, so callers must test
 * the result before appending a file name.
 */
#include "backends/disk_index/disk_folder.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"
#include "platform/core/partition_mounts.h"

namespace {

std::string TarvikName(unsigned disk) {
    char name[16];
    std::snprintf(name, sizeof name, "Tarvik%02u", disk);
    return name;
}

bool IsUsableRoot(std::string_view root) {
    return !root.empty() && root.size() <= kMaxIndexRootLength;
}

std::string AsFolder(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// "D:", "D:\rec" and "D:/rec" pass, "D:rec" does not. DiskFolder uses just the letter and ignores
// the rest of such a root.
bool IsDriveRoot(std::string_view root) {
    return root.size() >= 2 && std::isalpha(static_cast<unsigned char>(root[0])) &&
           root[1] == ':' && (root.size() == 2 || root[2] == '\\' || root[2] == '/');
}

std::string DriveDiskFolder(char firstLetter, unsigned disk) {
    const unsigned letter = static_cast<unsigned>(std::toupper(firstLetter)) + disk;
    // Letters do not wrap: root "d:" with disk 2 asks for F, while "Y:" with disk 2 passes Z and
    // gives no disk.
    if (letter > 'Z') return "";
    const std::optional<std::string> mount = core::ResolveDrive(static_cast<char>(letter));
    return mount ? AsFolder(*mount) : "";
}

bool HoldsTarvikFolders(const std::string& folder) {
    const auto entries = core::ListFolder(folder, "Tarvik??");
    if (!entries) return false;
    for (const core::FolderEntry& entry : *entries) {
        if (entry.isFolder) return true;
    }
    return false;
}

std::string PartitionDiskFolder(const std::string& folder, unsigned disk,
                                const PartitionMountLister& partitionMountFolders) {
    // Disk 0 needs no partition list, so it works even where the lister finds nothing.
    if (disk == 0) return folder;
    const std::vector<std::string> partitions = partitionMountFolders(folder);
    // The disk number indexes the list directly: disk 2 needs at least three entries. An empty
    // entry means no disk, and AsFolder would turn it into "/".
    if (disk >= partitions.size() || partitions[disk].empty()) return "";
    return AsFolder(partitions[disk]);
}

}  // namespace

std::string FindDiskEntry(const std::string& folder, const std::string& name, bool wantFolder) {
    struct stat status {};
    // An entry of the right name but the wrong kind does not end the search; the listing may hold
    // another spelling of the right kind.
    if (stat((folder + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode) == wantFolder)
        return folder + name;
    const auto entries = core::ListFolder(folder, name);
    if (!entries) return "";
    for (const core::FolderEntry& entry : *entries) {
        if (entry.isFolder == wantFolder && core::CompareNamesFolded(entry.name, name) == 0)
            return folder + entry.name;
    }
    return "";
}

std::string TarvikDiskFolder(std::string_view root, unsigned disk) {
    if (!IsUsableRoot(root) || root[0] != '/') return "";
    const std::string folder = FindDiskEntry(AsFolder(std::string(root)), TarvikName(disk), true);
    return folder.empty() ? "" : AsFolder(folder);
}

std::string DiskFolder(std::string_view root, unsigned disk) {
    return DiskFolder(root, disk, [](const std::string& folder) {
        return core::PartitionMountFolders(folder);
    });
}

std::string DiskFolder(std::string_view root, unsigned disk,
                       const PartitionMountLister& partitionMountFolders) {
    if (!IsUsableRoot(root)) return "";
    if (IsDriveRoot(root)) return DriveDiskFolder(root[0], disk);
    if (root[0] != '/') return "";
    const std::string folder = AsFolder(std::string(root));
    // The search ends here even when the wanted disk is missing: with Tarvik00 alone, disk 1 gives
    // "" and the partitions are not tried.
    if (HoldsTarvikFolders(folder)) return TarvikDiskFolder(root, disk);
    if (!FindDiskEntry(folder, "reclog.bin", false).empty()) return PartitionDiskFolder(folder, disk, partitionMountFolders);
    return "";
}

// Shorter numbers are padded with zeros: entry 12 gives "00000012.dat".
std::string DataFileName(unsigned entry) {
    char name[24];
    std::snprintf(name, sizeof name, "%08u.dat", entry);
    return name;
}
