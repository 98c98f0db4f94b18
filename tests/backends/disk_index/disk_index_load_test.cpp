/*
 * Writes recorder disks with RecorderDiskBuilder and checks whether CRecVideoIndex loads or
 * refuses them. Initial takes the expected channel count from the caller, while InitialByLetter
 * takes none and works from what the disk holds. Loaded disks are judged by their free slots, the
 * order of the channel lists and the disk number on the files; refused ones must leave the index
 * empty. Further tests cover the highest entry number, spelling and access rights of the files,
 * and the roots the letter form accepts.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "backends/disk_index/rec_video_index.h"
#include "tests/fixtures/disk_recordings/recorder_disk_builder.h"
#include "tests/fixtures/disk_recordings/recorder_disk_set.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::RecorderDiskBuilder;

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// content.
std::vector<uint32_t> StartsOf(const CRecVideoIndex& index, unsigned channel) {
    std::vector<uint32_t> starts;
    for (auto* node = index.ChannelFiles(channel).Head(); node != nullptr; node = node->next)
        starts.push_back(node->data.startTime);
    return starts;
}

// The entry starting at 400 is written after the one starting at 1000, so the expected {400, 1000}
// shows that loading sorts by start. The free slot in between is what gives the expected count of
// 1.
RecorderDiskBuilder TwoChannelDisk() {
    RecorderDiskBuilder disk;
    disk.channels = 2;
    disk.File(0, 1000, 1600);
    disk.FreeSlot();
    disk.File(1, 1000, 1600);
    disk.File(0, 400, 1000);
    return disk;
}

// One change to the disk of TwoChannelDisk and what loading must then give. The free slots and the
// starts of channel 0 are compared only when the disk loads, so refusing cases leave them at their
// defaults.
struct LoadCase {
    const char* name;
    std::function<void(RecorderDiskBuilder&)> change;
    int channelCount;  // 0: the letter form
    bool loads;
    unsigned freeSlots = 0;
    std::vector<uint32_t> channel0 = {};
    uint8_t disk = 0;
};

TEST(DiskIndexLoadTest, LoadsOrRefusesEachHeadAndTable) {
    auto none = [](RecorderDiskBuilder&) {};
    // The head decides some cases and the caller others: 16 channels fail against a count of 8 but
    // load in the letter form, which has no count to compare. Entries with only high flag bits
    // count as free, making 2 with the slot already there. A table offset near 2^32 would wrap if
    // the table size were added in 32 bits, and announced entry counts beyond what the file holds
    // must fail.
    const std::vector<LoadCase> cases = {
        {"folder form", none, 2, true, 1, {400, 1000}},
        {"letter form", none, 0, true, 1, {400, 1000}},
        {"head flag 17", [](RecorderDiskBuilder& d) { d.headFlag = 17; }, 2, false},
        {"no entries announced", [](RecorderDiskBuilder& d) { d.fileNum = 0; }, 2, false},
        {"no channels", [](RecorderDiskBuilder& d) { d.channels = 0; }, 0, false},
        {"16 channels in the folder form for 8", [](RecorderDiskBuilder& d) { d.channels = 16; },
         8, false},
        {"16 channels in the letter form", [](RecorderDiskBuilder& d) { d.channels = 16; }, 0,
         true, 1, {400, 1000}},
        {"channel count 33", none, 33, false},
        {"disk 20", none, 2, false, 0, {}, 20},
        {"disk 19", none, 2, true, 1, {400, 1000}, 19},
        {"high flag bits alone are a free slot",
         [](RecorderDiskBuilder& d) { d.File(0, 5000, 5600).flags = 0xFFFF0000u; }, 2, true, 2,
         {400, 1000}},
        {"a channel at the channel count is passed over",
         [](RecorderDiskBuilder& d) { d.File(2, 5000, 5600); }, 2, true, 1, {400, 1000}},
        {"equal starts both kept", [](RecorderDiskBuilder& d) { d.File(0, 400, 500); }, 2, true,
         1, {400, 400, 1000}},
        {"entry table past the end",
         [](RecorderDiskBuilder& d) { d.entryTableOffset = static_cast<uint32_t>(d.Bytes().size()) - 100; }, 2, false},
        {"entry table near 2^32",
         [](RecorderDiskBuilder& d) { d.entryTableOffset = 0xFFFFFFF0u; }, 2, false},
        {"60,000 entries announced, four held",
         [](RecorderDiskBuilder& d) { d.fileNum = 60000; }, 2, false},
        {"every entry number announced",
         [](RecorderDiskBuilder& d) { d.fileNum = 0xFFFFFFFFu; }, 2, false},
        {"section and event tables past the end load",
         [](RecorderDiskBuilder& d) {
             // Unlike the entry table, these two tables may lie outside the file without stopping
             // the load.
             d.sectionTableOffset = 0xFFFFFF00u;
             d.eventTableOffset = 0x7FFFFFFFu;
         },
         2, true, 1, {400, 1000}},
    };
    for (const LoadCase& c : cases) {
        // Each case starts from a fresh disk, because the change alters the builder itself.
        RecorderDiskBuilder disk = TwoChannelDisk();
        c.change(disk);
        // The case name becomes part of a folder name, so names must be unique and free of
        // slashes.
        const std::string root = testsupport::HomeRoot() + "/load-" + std::string(c.name);
        disk.WriteTo(root + "/" + testsupport::TarvikFolderName(c.disk));
        CRecVideoIndex index;
        const bool loaded = c.channelCount == 0
                                ? index.InitialByLetter(c.disk, root.c_str())
                                : index.Initial(c.disk, root.c_str(),
                                                static_cast<uint8_t>(c.channelCount));
        ASSERT_EQ(loaded, c.loads) << c.name;
        EXPECT_EQ(index.IsLoaded(), c.loads) << c.name;
        // A refused load must leave nothing half filled in, so both counts are zero.
        if (!loaded) {
            EXPECT_EQ(index.GetFreeFileCount(), 0u) << c.name;
            EXPECT_EQ(index.ChannelCount(), 0u) << c.name;
            continue;
        }
        EXPECT_EQ(index.GetFreeFileCount(), c.freeSlots) << c.name;
        EXPECT_EQ(StartsOf(index, 0), c.channel0) << c.name;
        // Expected of each loading case alike, so a new case that loads must leave channel 1 as it
        // is.
        EXPECT_EQ(StartsOf(index, 1), std::vector<uint32_t>{1000}) << c.name;
        // Head is used without a null check, so a loading case needs at least one file on channel
        // 0.
        EXPECT_EQ(index.ChannelFiles(0).Head()->data.diskNumber, c.disk) << c.name;
    }
    // The refused tables never cost their announced size.
    rusage usage{};
    // Linux reports ru_maxrss in kilobytes, so the limit is 64 MB. It is the peak of the whole
    // process and never falls, so memory used by tests run earlier in the same process counts too.
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024);
}

TEST(DiskIndexLoadTest, AHeadCutShortFailsAndEntryNumbersEndAt65536) {
    const std::string root = testsupport::HomeRoot() + "/limits";
    RecorderDiskBuilder disk;
    disk.channels = 1;
    disk.sectionsPerFile = 0;
    disk.eventsPerFile = 0;
    // Taken before any file is added; the first 59 bytes become the index that must be refused.
    const std::vector<uint8_t> empty = disk.Bytes();
    testsupport::WriteFile(root + "/cut/Tarvik00/reclog.bin", std::string(empty.begin(), empty.begin() + 59));

    // Starts rise with the entry number, so the tail of the sorted list is the last entry written,
    // number 65535.
    for (uint32_t i = 0; i < CRecVideoIndex::kMaxEntries; ++i) disk.File(0, 1000 + i, 1001 + i);
    disk.WriteTo(root + "/full/Tarvik00");
    // One entry more makes 65537. The full disk has to be written before this, as both come from
    // the same builder. The larger disk is refused whole, not cut down to the limit.
    disk.File(0, 1, 2);
    disk.WriteTo(root + "/over/Tarvik00");

    // One object goes through two refused loads and then a good one, so a failure must not spoil
    // later use.
    CRecVideoIndex index;
    EXPECT_FALSE(index.Initial(0, (root + "/cut").c_str(), 1));
    EXPECT_FALSE(index.Initial(0, (root + "/over").c_str(), 1));
    ASSERT_TRUE(index.Initial(0, (root + "/full").c_str(), 1));
    EXPECT_EQ(index.ChannelFiles(0).GetCount(), 65536);
    EXPECT_EQ(index.ChannelFiles(0).Tail()->data.fileIndex, 65535);
}

TEST(DiskIndexLoadTest, FindsItsFilesInAnyCaseAndRefusesOddRoots) {
    const std::string home = testsupport::HomeRoot();
    RecorderDiskBuilder disk = TwoChannelDisk();
    // Folder and index are both spelled unlike the usual Tarvik03 and reclog.bin, and are still to
    // be found.
    disk.WriteTo(home + "/cases/tarvik03", "RECLOG.BIN");
    disk.WriteTo(home + "/readonly/Tarvik00");
    // With write permission taken from file and folder, loading must manage with reading alone.
    chmod((home + "/readonly/Tarvik00/reclog.bin").c_str(), 0444);
    chmod((home + "/readonly/Tarvik00").c_str(), 0555);
    // The slash makes this 256 characters, a root that must be refused.
    const std::string longRoot = "/" + std::string(255, 'a');
    const struct {
        std::string root;
        uint8_t disk;
        bool loads;
    } cases[] = {
        {home + "/cases", 3, true},   {home + "/cases/", 3, true}, {home + "/cases", 2, false},
        {home + "/readonly", 0, true}, {"cases", 3, false},         {longRoot, 0, false},
        {home + "/missing", 0, false},
    };
    for (const auto& c : cases) {
        CRecVideoIndex index;
        EXPECT_EQ(index.Initial(c.disk, c.root.c_str(), 2), c.loads) << c.root;
    }
    CRecVideoIndex index;
    EXPECT_FALSE(index.Initial(0, nullptr, 2));
}

}  // namespace

namespace {

// The letter form adds the disk number to the drive letter: E with disk 2 opens G, while disk 1
// would be F, which is not there, and Y with disk 2 runs past Z. A copied set may have gaps, so
// disk 2 loads although disk 1 is missing.
TEST(DiskIndexLoadTest, TheLetterFormFindsDrivesPartitionsAndDiskSets) {
    testsupport::RecorderDiskSet drives(testsupport::HomeRoot() + "/drives");
    RecorderDiskBuilder disk;
    disk.File(0, 1000, 1600);
    drives.AddDrive('E', disk);
    drives.AddDrive('G', disk);
    testsupport::RecorderDiskSet copied(testsupport::HomeRoot() + "/copied");
    copied.AddTarvikDisk(0, disk);
    copied.AddTarvikDisk(2, disk);
    testsupport::RecorderDiskSet partition(testsupport::HomeRoot() + "/partition");
    const std::string mount = partition.AddPartitionFolder("mnt", disk);
    const struct {
        std::string root;
        uint8_t disk;
        bool loads;
    } cases[] = {
        {"E:\\", 0, true},     {"E:\\", 1, false},      {"E:\\", 2, true},
        {"e:", 2, true},       {"Y:\\", 2, false},      {copied.Root(), 0, true},
        {copied.Root(), 1, false}, {copied.Root(), 2, true}, {mount, 0, true},
        {mount, 1, false},
    };
    for (const auto& c : cases) {
        CRecVideoIndex index;
        // The disk number is a uint8_t, which a stream would print as a character, hence the
        // conversion to int in the message.
        EXPECT_EQ(index.InitialByLetter(c.disk, c.root.c_str()), c.loads)
            << c.root << " " << int{c.disk};
        // The files carry the number that was asked for, so those read from drive G through E say
        // disk 2.
        if (c.loads) EXPECT_EQ(index.ChannelFiles(0).Head()->data.diskNumber, c.disk);
    }
}

}  // namespace
