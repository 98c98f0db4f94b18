// The engine's folder check names avsrc_disk on a disk set, and its searches
// hand out the module's slots, days and events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/zentho/include/avplay.h"
#include "plugins/disk/disk_names.h"
#include "tests/plugins/disk/disk_test_support.h"

namespace {

using disktest::kTen;

// Each test gets a freshly initialised engine. googletest calls TearDown even after a fatal
// failure in SetUp.
class DiskEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(AVPLAY_Initialize(), 0); }
    void TearDown() override { AVPLAY_UnInitialize(); }
};

// The cast from void* is unchecked, so user must point to a vector of the very Record type named
// at the call.
template <class Record>
void Collect(const Record* record, void* user) {
    static_cast<std::vector<Record>*>(user)->push_back(*record);
}

// The folder check comes first because it fills param, which the three searches then take. Three
// files with one start on three disks must come out as one group of three channels.
TEST_F(DiskEngineTest, FolderCheckNamesTheDiskModuleAndSearchesGiveItsRecords) {
    const std::vector<testsupport::DiskEventRecord> alarm{{0x8, 0, kTen}, {0x8, 0x80000000, kTen + 1}};
    const std::string root = disktest::BuildDiskSet(
        "engine_disk", {{.channel = 0, .events = alarm}, {.disk = 1, .channel = 1}, {.disk = 2, .channel = 2}});
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    ASSERT_EQ(AVPLAY_CheckFolder(root.c_str(), nullptr, 0, 0, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_disk.so");

    std::vector<ZIDERO_DAY_INFO> days;
    EXPECT_EQ(AVPLAY_SearchDay(root.c_str(), &param, &days, Collect<ZIDERO_DAY_INFO>), 0);
    // Days are counted per file, not per date: the three files share 2015-03-04 and still give
    // three records.
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].year * 10000 + days[0].month * 100 + days[0].day, 20150304);

    std::vector<ZIDERO_FILE_GROUP> groups;
    EXPECT_EQ(AVPLAY_SearchFile(root.c_str(), &param, &groups, Collect<ZIDERO_FILE_GROUP>), 0);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].count, 3u);
    // The event runs from 10:00:00 to 10:00:01 inside channel 0's file, so that name is an alarm
    // name and the group's flag is 1.
    EXPECT_STREQ(groups[0].paths[0], BuildDiskName(root, kTen, 0, true, kDiskRecordType)->c_str());
    EXPECT_EQ(groups[0].channel[2], 2);
    EXPECT_EQ(groups[0].alarmFlag, 1u);

    std::vector<ZIDERO_EVENT_INFO> events;
    EXPECT_EQ(AVPLAY_SearchEvent(root.c_str(), &param, &events, Collect<ZIDERO_EVENT_INFO>), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 1001u);
    EXPECT_EQ(events[0].time.wHour, 10);
}

// The result of the check is ignored, since another module may or may not take the folder. What
// counts is that moduleName, zeroed beforehand, does not end up naming the disk module.
TEST_F(DiskEngineTest, FolderWithoutADiskSetIsLeftToTheOtherModules) {
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    const std::string empty = disktest::FreshFolder("engine_empty");
    AVPLAY_CheckFolder(empty.c_str(), nullptr, 0, 0, &param, &terminal, &ioNames);
    EXPECT_STRNE(param.moduleName, "avsrc_disk.so");
}

}  // namespace
