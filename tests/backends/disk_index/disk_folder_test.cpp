/*
 * Checks which folder DiskFolder answers for a root and a disk number: a numbered folder, a
 * mounted partition, a plain copy or a drive letter. InjectedPartitions builds a made-up mount
 * table and block-device tree under the test home and hands them over as a callback, so no real
 * disk is asked. The test then lays out folders, registers two drives and runs a table of roots,
 * where an empty string means that no folder was found.
 */
#include "backends/disk_index/disk_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/core/folders.h"
#include "platform/core/partition_mounts.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

std::string Home() { return testsupport::HomeRoot() + "/disk-folder"; }

// Disks sdx (partitions 1-4, 3 not mounted), sdy (1-2) and sdz (1); the
// first partition of each holds an index.
PartitionMountLister InjectedPartitions() {
    const std::string blocks = Home() + "/sys-block";
    const char* partitions[][2] = {{"sdx", "sdx1"}, {"sdx", "sdx2"}, {"sdx", "sdx3"},
                                   {"sdx", "sdx4"}, {"sdy", "sdy1"}, {"sdy", "sdy2"},
                                   {"sdz", "sdz1"}};
    std::string table;
    for (const auto& [disk, name] : partitions) {
        const std::string folder = blocks + "/devices/" + disk + "/" + name;
        core::MakeFolders(folder, 0755);
        // The fourth character of the name is the partition digit, so sdx2 gets a partition file
        // holding "2".
        testsupport::WriteFile(folder + "/partition", std::string(1, name[3]) + "\n");
        // The link target is relative to the folder of the link, and the disk a partition belongs
        // to shows only in that path, as in devices/sdx/sdx2.
        symlink(("devices/" + std::string(disk) + "/" + name).c_str(),
                (blocks + "/" + name).c_str());
        const std::string mount = Home() + "/mnt/" + name;
        core::MakeFolders(mount, 0755);
        if (name[3] == '1') testsupport::WriteFile(mount + "/reclog.bin", "index");
        // sdx3 keeps its folder and block entry but has no mount line, so disk 2 asked from sdx1
        // must give an empty answer.
        if (std::string(name) != "sdx3") table += "/dev/" + std::string(name) + " " + mount + " vfat rw 0 0\n";
    }
    // The lister outlives this function, so it holds copies of both strings.
    return [table, blocks](const std::string& folder) {
        return core::PartitionMountFolders(folder, table, blocks);
    };
}

TEST(DiskFolderTest, FindsEachDiskOfASetWhereverItIs) {
    const std::string home = Home();
    const PartitionMountLister partitions = InjectedPartitions();
    for (const char* folder : {"/set/tarvik00", "/set/Tarvik01", "/copy"})
        core::MakeFolders(home + folder, 0755);
    testsupport::WriteFile(home + "/set/tarvik00/RECLOG.BIN", "index");
    testsupport::WriteFile(home + "/set/Tarvik01/reclog.bin", "index");
    // Tarvik02 holds no index, yet disk 2 is still expected to resolve to it.
    core::MakeFolders(home + "/set/Tarvik02", 0755);
    testsupport::WriteFile(home + "/copy/reclog.bin", "index");
    core::MakeFolders(home + "/empty", 0755);
    core::MakeFolders(home + "/g", 0755);
    // The disk number is added to the drive letter: E with disk 2 gives G, E with disk 3 gives the
    // unregistered H, and Z with disk 1 has no letter left.
    core::RegisterDrive('G', home + "/g");
    core::RegisterDrive('Z', home + "/g");
    const std::string mnt = home + "/mnt/";
    const std::string tooLong = "/" + std::string(255, 'a');
    // On partitions, disk n stands for partition n + 1 of the same device, so sdx1 with disk 3
    // gives sdx4 and with disk 4 nothing.
    const struct {
        std::string root;
        unsigned disk;
        std::string expected;
    } cases[] = {
        {home + "/set", 0, home + "/set/tarvik00/"},
        {home + "/set/", 1, home + "/set/Tarvik01/"},
        {home + "/set", 2, home + "/set/Tarvik02/"},
        {home + "/set", 3, ""},
        {mnt + "sdx1", 0, mnt + "sdx1/"},
        {mnt + "sdx1/", 1, mnt + "sdx2/"},
        {mnt + "sdx1", 2, ""},
        {mnt + "sdx1", 3, mnt + "sdx4/"},
        {mnt + "sdx1", 4, ""},
        {mnt + "sdy1", 1, mnt + "sdy2/"},
        {mnt + "sdy1", 2, ""},
        {mnt + "sdz1", 0, mnt + "sdz1/"},
        {mnt + "sdz1", 1, ""},
        {home + "/copy", 0, home + "/copy/"},
        {home + "/copy", 1, ""},
        {"E:\\", 2, home + "/g/"},
        {"e:", 2, home + "/g/"},
        {"E:\\any\\folder", 2, home + "/g/"},
        {"E:\\", 3, ""},
        {"Z:\\", 0, home + "/g/"},
        {"Z:\\", 1, ""},
        {"set", 0, ""},
        {"E", 0, ""},
        {tooLong, 0, ""},
        {home + "/empty", 0, ""},
        {home + "/missing", 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiskFolder(c.root, c.disk, partitions), c.expected) << c.root << " " << c.disk;
    EXPECT_EQ(TarvikDiskFolder(home + "/set", 0), home + "/set/tarvik00/");
    EXPECT_EQ(TarvikDiskFolder("E:\\", 0), "");
    // Registrations are not tied to an object of this test, so they are taken back by hand.
    core::UnregisterDrive('G');
    core::UnregisterDrive('Z');
}

}  // namespace
