/*
 * Checks which mount folders are given for a partition and those after it on the same disk. Each
 * lookup combines two sources: the block tree tells which disk a partition is on and its number,
 * the mount table tells where it is mounted. Both are built by the test, so no real disk is
 * involved, except in the last test, which passes only a folder.
 */
#include "platform/core/partition_mounts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/core/folders.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

// A block-device tree laid out as /sys/class/block: sdb with partitions 1,
// 2, 3, 4 and 10, sdc with 1 and 2, sdd a disk without partitions.
std::string MakeBlockTree() {
    const std::string root = testsupport::HomeRoot() + "/sys-block";
    const struct {
        const char* disk;
        const char* name;
        const char* number;
    } devices[] = {{"sdb", "sdb1", "1"}, {"sdb", "sdb2", "2"}, {"sdb", "sdb3", "3"},
                   {"sdb", "sdb4", "4"}, {"sdb", "sdb10", "10"}, {"sdc", "sdc1", "1"},
                   {"sdc", "sdc2", "2"}, {"sdd", "", nullptr}};
    for (const auto& device : devices) {
        // The real folders lie under devices, with a partition inside its disk, and the top level
        // holds only links to them. A partition's disk can thus be found by following its link and
        // going up one level.
        const std::string disk = root + "/devices/" + device.disk;
        core::MakeFolders(disk, 0755);
        symlink(("devices/" + std::string(device.disk)).c_str(),
                (root + "/" + device.disk).c_str());
        // A whole disk gets its folder and link but no partition file, which is what sets it
        // apart.
        if (device.number == nullptr) continue;
        core::MakeFolders(disk + "/" + device.name, 0755);
        testsupport::WriteFile(disk + "/" + device.name + "/partition",
                               std::string(device.number) + "\n");
        symlink(("devices/" + std::string(device.disk) + "/" + device.name).c_str(),
                (root + "/" + device.name).c_str());
    }
    return root;
}

TEST(PartitionMountFoldersTest, GivesTheLaterPartitionsOfTheSameDiskInPartitionOrder) {
    const std::string blocks = MakeBlockTree();
    // The lines are out of partition order, sdb3 is missing and sdc2 occurs twice, so neither
    // table order nor the first match gives the expected lists.
    const std::string table =
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sdb10 /media/j vfat rw 0 0\n"
        "/dev/sdb4 /media/d vfat rw 0 0\n"
        "/dev/sdb2 /media/b vfat rw 0 0\n"
        "/dev/sdb1 /media/MY\\040DISK vfat rw 0 0\n"
        "/dev/sdc1 /media/c1 vfat rw 0 0\n"
        "/dev/sdc2 /media/old vfat rw 0 0\n"
        "/dev/sdc2 /media/c2 vfat rw 0 0\n"
        "/dev/sdd /media/whole ext4 rw 0 0\n"
        "tmpfs /media/t tmpfs rw 0 0\n";
    using Folders = std::vector<std::string>;
    // The list starts at the partition asked for, and an unmounted one in between keeps its place
    // as an empty string, as sdb3 does. Order is by number: as text, 10 would come before 2. For
    // sdc2 the later table line wins, and a trailing slash on the folder is ignored.
    const struct {
        const char* folder;
        Folders expected;
    } cases[] = {
        {"/media/MY DISK/", {"/media/MY DISK", "/media/b", "", "/media/d", "/media/j"}},
        {"/media/b", {"/media/b", "", "/media/d", "/media/j"}},
        {"/media/c1", {"/media/c1", "/media/c2"}},
        {"/media/j", {"/media/j"}},
        {"/media/whole", {}},
        {"/media/t", {}},
        {"/media/nothing", {}},
        {"/media", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::PartitionMountFolders(c.folder, table, blocks), c.expected) << c.folder;
    // The folder is in the table, but without the block tree its disk is unknown and the result is
    // empty.
    EXPECT_EQ(core::PartitionMountFolders("/media/b", table, blocks + "/missing"), Folders{});
}

TEST(PartitionMountFoldersTest, AFolderThatIsNoMountOfThisSystemHasNone) {
    EXPECT_TRUE(core::PartitionMountFolders(testsupport::HomeRoot()).empty());
}

}  // namespace
