/*
 * Checks how mount table text becomes entries, how two lists of entries are compared, and how the
 * text is read from a file. Parsing and comparing work on literal data, so their results do not
 * depend on the machine; only the last test looks at the table of the running process. Results are
 * compared as whole vectors, which makes the order of entries part of what is checked.
 */
#include "platform/core/mount_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using core::MountEntry;

// An empty expected list means that the parser must drop the line; the name is printed when a case
// fails.
struct ParseCase {
    const char* name;
    std::string line;
    std::vector<MountEntry> expected;
};

// An entry needs a source and a folder, while a missing type or option field is left empty. Two
// blanks in a row enclose an empty field instead of counting as one separator. An escape is a
// backslash with three octal digits up to \377 (255); \400 would be 256 and \08 has a digit that
// is not octal, so both stay as written.
TEST(MountTableTest, ParsesEachLineWithItsEscapesDecoded) {
    // 7 + 4096 = 4103 bytes, so a line buffer of 4 KiB would cut this folder short.
    const std::string longFolder = "/media/" + std::string(4096, 'x');
    const std::vector<ParseCase> cases = {
        {"all fields", "/dev/sda1 / ext4 rw,relatime 0 0",
         {{"/dev/sda1", "/", "ext4", "rw,relatime"}}},
        {"blank in a label", "/dev/sdb1 /media/MY\\040STICK vfat rw 0 0",
         {{"/dev/sdb1", "/media/MY STICK", "vfat", "rw"}}},
        {"tab, line break, backslash", "/dev/sdc1 /mnt/a\\011b\\012c\\134d ext4 rw 0 0",
         {{"/dev/sdc1", "/mnt/a\tb\nc\\d", "ext4", "rw"}}},
        {"highest escape", "/dev/sdc1 /mnt/\\377 ext4 rw 0 0",
         {{"/dev/sdc1", "/mnt/\xff", "ext4", "rw"}}},
        {"escape out of range stays", "/dev/sdc1 /mnt/\\400\\08 ext4 rw 0 0",
         {{"/dev/sdc1", "/mnt/\\400\\08", "ext4", "rw"}}},
        {"escape cut at the end", "/dev/sdd1 /mnt/cut\\04", {{"/dev/sdd1", "/mnt/cut\\04", "", ""}}},
        {"non-UTF-8 label kept as bytes", "/dev/sde1 /media/\xb2\xe2\xca\xd4 vfat rw 0 0",
         {{"/dev/sde1", "/media/\xb2\xe2\xca\xd4", "vfat", "rw"}}},
        {"escaped source", "/dev/disk\\040a /mnt tmpfs rw 0 0",
         {{"/dev/disk a", "/mnt", "tmpfs", "rw"}}},
        {"4 KiB folder", "/dev/sdf1 " + longFolder + " ext4 rw 0 0",
         {{"/dev/sdf1", longFolder, "ext4", "rw"}}},
        {"source only", "/dev/sdf1", {}},
        {"empty folder field", "/dev/sdg1  ext4 rw 0 0", {}},
        {"empty source field", " /mnt ext4 rw 0 0", {}},
        {"empty line", "", {}},
        {"no type", "proc /proc", {{"proc", "/proc", "", ""}}},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(core::ParseMountTable(c.line), c.expected) << c.name;
        // A final line end must change nothing: it may not add an entry, nor become part of the
        // last field or of a cut escape.
        EXPECT_EQ(core::ParseMountTable(c.line + "\n"), c.expected) << c.name << " with line end";
    }
}

TEST(MountTableTest, KeepsTableOrderAcrossLines) {
    const auto entries =
        core::ParseMountTable("/dev/sda1 / ext4 rw 0 0\njunk\n\ntmpfs /run tmpfs rw 0 0\n"
                              "/dev/sdb1 /home ext4 rw 0 0");
    // "junk" has only a source and the next line is empty, so three of the five lines give
    // entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].mountFolder, "/");
    EXPECT_EQ(entries[1].mountFolder, "/run");
    EXPECT_EQ(entries[2].mountFolder, "/home");
}

TEST(MountTableTest, BlockDeviceMountsHaveADevicePathAsSource) {
    // The source must start with "/dev/" and have something after it. "/devx/a" catches a prefix
    // check without the slash, "/dev/" one that does not ask for a name.
    const struct {
        const char* source;
        bool expected;
    } cases[] = {{"/dev/sda1", true}, {"/dev/mapper/home", true}, {"/dev/", false},
                 {"tmpfs", false},    {"/devx/a", false},         {"dev/sda1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(core::IsBlockDeviceMount({c.source, "/mnt", "", ""}), c.expected) << c.source;
}

// The file system type is the same for all entries built here, so cases differ in source, folder
// or options alone.
MountEntry Mount(const char* source, const char* folder, const char* options = "rw") {
    return {source, folder, "ext4", options};
}

TEST(MountTableTest, DiffMountsGivesRemovalsAndArrivalsInTableOrder) {
    const MountEntry root = Mount("/dev/sda1", "/");
    const MountEntry stick = Mount("/dev/sdb1", "/media/MY STICK");
    const MountEntry card = Mount("/dev/sdc1", "/media/card");
    // A mount is matched by source and folder, not by options or position, so a remount as "ro" is
    // no change while a new folder is one removal and one arrival. Equal mounts are counted: two
    // before and one after leave one removal.
    const struct {
        const char* name;
        std::vector<MountEntry> before, after, removed, added;
    } cases[] = {
        {"nothing changed", {root, stick}, {root, stick}, {}, {}},
        {"arrival", {root}, {root, stick}, {}, {stick}},
        {"removal", {root, stick, card}, {root, card}, {stick}, {}},
        {"moved elsewhere", {root, stick}, {root, Mount("/dev/sdb1", "/mnt/x")}, {stick},
         {Mount("/dev/sdb1", "/mnt/x")}},
        {"options only", {root, stick}, {root, Mount("/dev/sdb1", "/media/MY STICK", "ro")}, {},
         {}},
        {"mounted twice, unmounted once", {root, stick, stick}, {root, stick}, {stick}, {}},
        {"reordered", {root, stick, card}, {card, root, stick}, {}, {}},
        {"two arrivals", {}, {card, stick}, {}, {card, stick}},
    };
    for (const auto& c : cases) {
        const core::MountChanges changes = core::DiffMounts(c.before, c.after);
        EXPECT_EQ(changes.removed, c.removed) << c.name;
        EXPECT_EQ(changes.added, c.added) << c.name;
    }
}

TEST(MountTableTest, ReadsThisProcessTableAndNothingFromAMissingFile) {
    // A running process is expected to see at least one mount, so an empty result means that
    // reading or parsing failed.
    const auto entries = core::ParseMountTable(core::ReadMountTable());
    EXPECT_FALSE(entries.empty());
    // A file that cannot be found gives empty text, which the parser turns into no entries.
    EXPECT_EQ(core::ReadMountTable(testsupport::HomeRoot() + "/missing"), "");
    const std::string copy = testsupport::HomeRoot() + "/mounts";
    testsupport::WriteFile(copy, "/dev/sda1 / ext4 rw 0 0\n");
    EXPECT_EQ(core::ReadMountTable(copy), "/dev/sda1 / ext4 rw 0 0\n");
}

}  // namespace
