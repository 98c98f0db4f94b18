// The queries through libDiskvale.so, with nothing of the library but its
// interface header.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>
#include <string>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "tests/fixtures/disk_recordings/recorder_disk_set.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::DiskEntry;
using testsupport::RecorderDiskBuilder;

// Copies a list from head to tail into a vector. The list can't be const, because GetNext moves
// its cursor as it goes.
template <class T>
std::vector<T> Items(CMyList<T>& list) {
    std::vector<T> items;
    // GetNext takes the position by reference and moves it to the following node, so the loop
    // needs no step of its own.
    for (auto* position = list.GetHeadPosition(); position != nullptr;)
        items.push_back(list.GetNext(position));
    return items;
}

// The library reads the precise wall clock; time() may lag it by a tick.
uint32_t WallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint32_t>(now.tv_sec);
}

// Frees the lists a query filled.
template <class T, int N>
struct ChannelLists {
    // The array carries no length, so the count given to a query beside data() must not exceed N.
    CMyList<T> lists[N];
    CMyList<T>* data() { return lists; }
};

// Writes the disks under the home root and returns the folder's path. The set object is gone
// before the caller loads the folder, so its files have to outlive it. Disk numbers may have gaps,
// as in {4, 11}.
std::string DiskSet(const std::string& name,
                    const std::vector<std::pair<unsigned, RecorderDiskBuilder>>& disks) {
    testsupport::RecorderDiskSet set(testsupport::HomeRoot() + "/" + name);
    for (const auto& [number, disk] : disks) set.AddTarvikDisk(number, disk);
    return set.Root();
}

_PartitionLogInfo_st Partition(uint8_t disk) { return {{0, 0}, disk}; }

TEST(VideoIndexExportsTest, AProgramWithTheHeaderAloneLoadsAndQueries) {
    RecorderDiskBuilder disk;
    disk.File(1, 1000, 1600);
    const std::string root = DiskSet("alone", {{0, disk}});
    _PartitionLogInfo_st partitions[] = {Partition(0)};
    const unsigned long handle = VideoIndexManagerInitial(partitions, 1, root.c_str(), 4);
    ASSERT_NE(handle, 0u);
    ChannelLists<_file_info_st, 4> files;
    EXPECT_EQ(VideoIndexManagerGetFileInfo(handle, 0xF, 0, 5000, files.data(), 4), 1);
    ASSERT_EQ(files.lists[1].GetCount(), 1);
    EXPECT_EQ(files.lists[1].Head()->data.startTime, 1000u);
    EXPECT_EQ(add(2, 3), 5);
    // The lists free their nodes at the end of the test, after the handle is gone, so a result
    // must not depend on the handle's life.
    VideoIndexManagerDestory(handle);
}

}  // namespace

namespace {

// Set in an event's type word to mark an end; without it the word is a start. {1, 0, 1100} and {1,
// kEnd, 1150} make one event from 1100 to 1150.
constexpr uint32_t kEnd = 0x80000000u;

// Disk 0: channel 0 files [1000, 1600) and [1600, 2200), channel 1
// [1000, 1600), a free slot, and a channel 2 file still being written;
// disk 9: channel 0 [5000, 5600).
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the disks are built, so the channel 2 section from now_ - 600 has begun by
        // the time the library reads its clock.
        now_ = WallSeconds();
        RecorderDiskBuilder disk0;
        disk0.eventsPerFile = 10;
        DiskEntry& first = disk0.File(0, 1000, 1600);
        // The 0x30000 part comes back in typeBits of this file's events beside the event's own
        // bit: type 2 reads 0x00030002, so the low 1 is not carried over.
        first.flags = 0x00030001;
        // An end of 0 leaves a section open. In a finished file it runs to the file's end, here
        // 1300 to 1600.
        first.sections = {{1000, 1200}, {1300, 0}};
        // Two events come out of these ten records. Type 4 has an end without a start, type 2
        // starts twice and the later start, 1220, counts, 0x10 ends before it starts, and the type
        // 1 start at 1500 is never ended.
        first.events = {{1, 0, 1100},     {1, kEnd, 1150},    {4, kEnd, 1200},
                        {2, 0, 1210},     {2, 0, 1220},       {2, kEnd, 1300},
                        {0x10, 0, 1400},  {0x10, kEnd, 1390}, {0, 0, 0},
                        {1, 0, 1500}};
        DiskEntry& second = disk0.File(0, 1600, 2200);
        // The all-zero section ends the reading of this file's sections, so 1900 to 2000 is not
        // expected in a result.
        second.sections = {{1700, 1800}, {0, 0}, {1900, 2000}};
        second.events = {{0x100000, 0, 1700}, {0x100000, kEnd, 1800}, {0x200000, 0, 1900},
                         {0x200000, kEnd, 2000}};
        // Of these four, 1200 to 1300 alone is expected. The first ends before it starts, and
        // nothing is reported from {900, 1000} on, which begins before the file does.
        disk0.File(1, 1000, 1600).sections = {{1100, 1050}, {1200, 1300}, {900, 1000},
                                              {1400, 1500}};
        disk0.FreeSlot();
        // An end time of 1 marks the file as still being written. Its open section then ends at
        // the present second, and the one starting an hour ahead is not reported.
        disk0.File(2, now_ - 600, 1).sections = {{now_ - 600, 0}, {now_ + 3600, 0}};
        RecorderDiskBuilder disk9;
        disk9.File(0, 5000, 5600).sections = {{5000, 5600}};
        root_ = DiskSet("queries", {{0, disk0}, {9, disk9}});
        // Disk 9 is named first though its file is the latest, so the ascending starts the tests
        // expect can't come from the order of loading.
        _PartitionLogInfo_st partitions[] = {Partition(9), Partition(0)};
        handle_ = VideoIndexManagerInitial(partitions, 2, root_.c_str(), 4);
        ASSERT_NE(handle_, 0u);
    }
    void TearDown() override { VideoIndexManagerDestory(handle_); }

    std::vector<std::vector<uint32_t>> FileStarts(uint32_t mask, uint32_t start, uint32_t end,
                                                  unsigned char n, int& added) {
        // Four lists exist even when n is smaller, so a list past n that was filled by mistake
        // would show up in the result.
        ChannelLists<_file_info_st, 4> lists;
        added = VideoIndexManagerGetFileInfo(handle_, mask, start, end, lists.data(), n);
        std::vector<std::vector<uint32_t>> starts(4);
        for (int c = 0; c < 4; ++c)
            for (const auto& file : Items(lists.lists[c])) starts[c].push_back(file.startTime);
        return starts;
    }

    uint32_t now_ = 0;
    std::string root_;
    unsigned long handle_ = 0;
};

TEST_F(QueryTest, FilesOverlappingTheRangeOfTheMaskedChannels) {
    using Starts = std::vector<std::vector<uint32_t>>;
    // Files and ranges are half-open: a range ending at 1000 misses the file starting there, and
    // one starting at 1600 misses the file ending there but takes the next. The channel 2 file
    // starts near the present time, outside these ranges, so its list stays empty.
    const struct {
        const char* name;
        uint32_t mask, start, end;
        unsigned char n;
        Starts expected;
    } cases[] = {
        {"everything", 0xF, 0, 10000, 4, {{1000, 1600, 5000}, {1000}, {}, {}}},
        {"end at a file's start", 0x1, 0, 1000, 4, {{}, {}, {}, {}}},
        {"start at a file's end", 0x1, 1600, 2200, 4, {{1600}, {}, {}, {}}},
        {"between disks", 0x1, 2200, 5000, 4, {{}, {}, {}, {}}},
        {"inside two files", 0x1, 1500, 1700, 4, {{1000, 1600}, {}, {}, {}}},
        {"one list only", 0x3, 0, 10000, 1, {{1000, 1600, 5000}, {}, {}, {}}},
        {"no lists", 0xF, 0, 10000, 0, {{}, {}, {}, {}}},
        {"no channel", 0, 0, 10000, 4, {{}, {}, {}, {}}},
        {"channel 1 alone", 0x2, 0, 10000, 4, {{}, {1000}, {}, {}}},
        // A file covering the instant of an empty range is taken.
        {"empty range", 0xF, 1200, 1200, 4, {{1000}, {1000}, {}, {}}},
    };
    for (const auto& c : cases) {
        int added = 0;
        const Starts starts = FileStarts(c.mask, c.start, c.end, c.n, added);
        EXPECT_EQ(starts, c.expected) << c.name;
        size_t total = 0;
        for (const auto& channel : c.expected) total += channel.size();
        EXPECT_EQ(added, static_cast<int>(total)) << c.name;
    }
    EXPECT_EQ(VideoIndexManagerGetFileInfo(0, 0xF, 0, 10000, nullptr, 4), 0);
}

TEST_F(QueryTest, FilesCarryTheirEntryAndQueriesAddToWhatTheListsHold) {
    ChannelLists<_file_info_st, 4> lists;
    _file_info_st held{};
    // Lies between the starts 1000 and 1600, so the query has to insert in order around it: 1000,
    // 1300, 1600, 5000. The call returns the 3 files it added, not the 4 in the list.
    held.startTime = 1300;
    lists.lists[0].AddTail(held);
    EXPECT_EQ(VideoIndexManagerGetFileInfo(handle_, 0x1, 0, 10000, lists.data(), 4), 3);
    const auto files = Items(lists.lists[0]);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].startTime, 1000u);
    EXPECT_EQ(files[1].startTime, 1300u);
    EXPECT_EQ(files[3].diskNumber, 9);
    EXPECT_EQ(files[2].fileIndex, 1);
    EXPECT_EQ(files[0].entryFlags, 0x00030001u);
    EXPECT_EQ(files[0].endTime, 1600u);
}

TEST_F(QueryTest, SectionsOfTheSelectedDisks) {
    using Sections = std::vector<std::pair<uint32_t, uint32_t>>;
    const struct {
        const char* name;
        uint64_t mask;
        uint32_t start, end;
        // Decides which disks are asked: 0 leaves disk 9 out, 3 takes it alone and 1 takes both
        // disks.
        unsigned char selector;
        Sections channel0, channel1, channel2;
    } cases[] = {
        {"selector 0 passes disk 9 over", 0x7, 0, 10000, 0,
         {{1000, 1200}, {1300, 1600}, {1700, 1800}}, {{1200, 1300}}, {}},
        {"selector 3 takes disk 9 alone", 0x7, 0, 10000, 3, {{5000, 5600}}, {}, {}},
        {"selector 1 takes both", 0x1, 0, 10000, 1,
         {{1000, 1200}, {1300, 1600}, {1700, 1800}, {5000, 5600}}, {}, {}},
        {"range cuts", 0x1, 1200, 1700, 0, {{1300, 1600}}, {}, {}},
        {"a file being written ends its open section now", 0x4, 0, 0xFFFFFFFFu, 0, {}, {},
         {{now_ - 600, now_}}},
        {"a channel beyond the lists is passed over", 0x30, 0, 10000, 1, {}, {}, {}},
    };
    for (const auto& c : cases) {
        ChannelLists<_sectionInfo_st, 3> lists;
        // The clock may pass into a new second between SetUp and the query, so the end of the open
        // section is checked against readings on both sides of the call.
        const uint32_t before = WallSeconds();
        const int added = VideoIndexManagerGetSectionInfo(handle_, c.mask, c.start, c.end,
                                                          lists.data(), 3, c.selector);
        const uint32_t after = WallSeconds();
        Sections got[3];
        for (int k = 0; k < 3; ++k)
            for (const auto& s : Items(lists.lists[k])) got[k].emplace_back(s.startTime, s.endTime);
        // The open section ends at the clock read during the call.
        for (auto& s : got[2]) {
            EXPECT_GE(s.second, before);
            EXPECT_LE(s.second, after);
            // Once the bounds hold, the end is replaced by the fixed value the table of cases was
            // built with.
            s.second = now_;
        }
        EXPECT_EQ(got[0], c.channel0) << c.name;
        EXPECT_EQ(got[1], c.channel1) << c.name;
        EXPECT_EQ(got[2], c.channel2) << c.name;
        EXPECT_EQ(added, static_cast<int>(c.channel0.size() + c.channel1.size() + c.channel2.size()))
            << c.name;
        // A second run into the same lists finds every start there already.
        EXPECT_EQ(VideoIndexManagerGetSectionInfo(handle_, c.mask, c.start, c.end, lists.data(),
                                                  3, c.selector),
                  0)
            << c.name;
    }
}

TEST_F(QueryTest, EventsPairStartsWithEndsOfTheirBit) {
    struct Event {
        uint32_t type, start, end;
        bool operator==(const Event&) const = default;
    };
    using Events = std::vector<Event>;
    const struct {
        const char* name;
        uint32_t typeMask, start, end;
        // Ranges are half-open here as well: one starting at 1150 drops the event that ends there,
        // and one ending at 1220 drops the event that starts there.
        Events expected;
    } cases[] = {
        {"every type", 0xFFFFFFFFu, 0, 10000,
         {{0x00030001, 1100, 1150}, {0x00030002, 1220, 1300}, {0x100000, 1700, 1800}}},
        {"type 2 alone", 0x2, 0, 10000, {{0x00030002, 1220, 1300}}},
        {"a start after its end", 0x10, 0, 10000, {}},
        {"end at the range start", 0xFFFFFFFFu, 1150, 1600, {{0x00030002, 1220, 1300}}},
        {"start at the range end", 0xFFFFFFFFu, 0, 1220, {{0x00030001, 1100, 1150}}},
        {"the highest bit; the one above it is no type", 0x300000, 0, 10000,
         {{0x100000, 1700, 1800}}},
    };
    for (const auto& c : cases) {
        ChannelLists<_event_index_info_st, 4> lists;
        const int added =
            VideoIndexManagerGetEventInfo(handle_, 0x1, c.typeMask, c.start, c.end, lists.data(), 4);
        Events got;
        for (const auto& e : Items(lists.lists[0])) {
            got.push_back({e.typeBits, e.startTime, e.endTime});
            EXPECT_EQ(e.channel, 0u);
            EXPECT_EQ(e.diskNumber, 0);
            // The reserved bytes must come back zeroed, not holding whatever the new node's memory
            // had.
            EXPECT_EQ(std::vector<uint8_t>(e.reserved, e.reserved + 36), std::vector<uint8_t>(36, 0));
        }
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(added, static_cast<int>(c.expected.size())) << c.name;
    }
    EXPECT_EQ(VideoIndexManagerGetEventInfo(handle_, 0x1, ~0u, 0, 10000, nullptr, 4), 0);
}

// The one free slot on disk 0 counts as 128, and disk 9 has none. In the last case 255 + 255 is
// 510, which no longer fits a byte, and the answer must still be 0.
TEST_F(QueryTest, FreeSpaceCountsTheDisksInTheRange) {
    const struct {
        unsigned char first, count;
        unsigned int expected;
    } cases[] = {{0, 1, 128}, {0, 20, 128}, {1, 8, 0}, {9, 1, 0}, {10, 10, 0}, {255, 255, 0}};
    // The casts to int make a failure print the numbers; an unsigned char would be printed as a
    // character.
    for (const auto& c : cases)
        EXPECT_EQ(VideoIndexManagerGetDiskFreeSpace(handle_, c.first, c.count), c.expected)
            << int{c.first} << "+" << int{c.count};
    EXPECT_EQ(VideoIndexManagerGetDiskFreeSpace(0, 0, 20), 0u);
}

TEST(VideoIndexDaysTest, EachDayOnceAcrossDisksWithItsDate) {
    // Three of the four files fall on one day, spread over two disks and three channels, and must
    // give a single entry.
    RecorderDiskBuilder disk0, disk1;
    disk0.File(0, 1'456'000'000, 1'456'000'600);  // 2016-02-20 20:26 UTC
    disk0.File(1, 1'456'000'000, 1'456'000'600);
    disk1.File(2, 1'456'000'300, 1'456'000'900);
    disk1.File(0, 1'457'000'000, 1'457'000'600);  // 2016-03-03 10:13 UTC
    const std::string root = DiskSet("days", {{0, disk0}, {1, disk1}});
    // Without partitions the count stands for the disks numbered from 0, here 0 and 1.
    const unsigned long handle = VideoIndexManagerInitial(nullptr, 2, root.c_str());
    ASSERT_NE(handle, 0u);
    CMyList<_tarvik_date> days;
    // The return value is 0 even though two days are added, so the list has to be looked at
    // instead.
    EXPECT_EQ(VideoIndexManagerGetDateInfo(handle, days), 0);
    const auto got = Items(days);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].year, 2016);
    EXPECT_EQ(got[0].month, 2);
    EXPECT_EQ(got[0].day, 21);  // CST-8
    // Local midnight as a UTC time: 1456000000 is 16000 seconds, or 04:26:40, into the 21st at
    // eight hours ahead of UTC.
    EXPECT_EQ(got[0].dayTime, 1'455'984'000u);
    EXPECT_EQ(got[1].month, 3);
    EXPECT_EQ(got[1].day, 3);
    // Asking again adds nothing already there.
    VideoIndexManagerGetDateInfo(handle, days);
    EXPECT_EQ(days.GetCount(), 2);
    VideoIndexManagerDestory(handle);
    EXPECT_EQ(VideoIndexManagerGetDateInfo(0, days), 0);
}

TEST(VideoIndexAddDiskTest, AllDisksOfACallOrNone) {
    RecorderDiskBuilder disk;
    disk.File(0, 1000, 1600);
    const std::string root = DiskSet("add", {{0, disk}, {1, disk}, {2, disk}, {3, disk}});
    const unsigned long handle = VideoIndexManagerInitial(nullptr, 1, root.c_str());
    // Uses a new list each time, so the count doesn't depend on earlier answers. The disks hold
    // the same file, and each copy counts.
    auto files = [&] {
        ChannelLists<_file_info_st, 1> lists;
        return VideoIndexManagerGetFileInfo(handle, 1, 0, 10000, lists.data(), 1);
    };
    EXPECT_EQ(files(), 1);
    // Disk 7 doesn't exist and stands between two that do, so the call fails after a sound entry
    // and must leave disk 1 out again.
    _PartitionLogInfo_st failing[] = {Partition(1), Partition(7), Partition(2)};
    EXPECT_FALSE(VideoIndexManagerAddDisk(handle, failing, 3));
    EXPECT_EQ(files(), 1);
    EXPECT_EQ(VideoIndexManagerGetDiskFreeSpace(handle, 0, 20), 0u);
    // Disk 1 can still be added after the failed call, which gives 1 + 2 = 3 files.
    _PartitionLogInfo_st good[] = {Partition(1), Partition(3)};
    EXPECT_TRUE(VideoIndexManagerAddDisk(handle, good, 2));
    EXPECT_EQ(files(), 3);
    EXPECT_FALSE(VideoIndexManagerAddDisk(0, good, 2));
    VideoIndexManagerDestory(handle);
}

TEST(VideoIndexInitialTest, TheFolderFormTakesDiskNumbersFromThePartitions) {
    RecorderDiskBuilder disk;
    disk.File(0, 1000, 1600);
    const std::string root = DiskSet("folder-form", {{4, disk}, {11, disk}});
    // Disk 5 is absent and is passed over here, where VideoIndexManagerAddDisk would refuse the
    // whole call. Both files start at 1000, and the one from the partition named first stays at
    // the head.
    _PartitionLogInfo_st partitions[] = {Partition(11), Partition(5), Partition(4)};
    const unsigned long handle = VideoIndexManagerInitial(partitions, 3, root.c_str(), 4);
    ChannelLists<_file_info_st, 1> lists;
    EXPECT_EQ(VideoIndexManagerGetFileInfo(handle, 1, 0, 10000, lists.data(), 1), 2);
    EXPECT_EQ(lists.lists[0].Head()->data.diskNumber, 11);
    VideoIndexManagerDestory(handle);
    // Wrong channel count: nothing loads, the handle still answers.
    const unsigned long none = VideoIndexManagerInitial(partitions, 3, root.c_str(), 8);
    ASSERT_NE(none, 0u);
    // The list still holds the two files from the first handle; the 0 counts additions only.
    EXPECT_EQ(VideoIndexManagerGetFileInfo(none, 1, 0, 10000, lists.data(), 1), 0);
    VideoIndexManagerDestory(none);
    const std::string tooLong = "/" + std::string(600, 'r');
    const unsigned long refused = VideoIndexManagerInitial(partitions, 3, tooLong.c_str(), 4);
    // The handle isn't checked first, because a query on 0 answers 0 as well.
    EXPECT_EQ(VideoIndexManagerGetFileInfo(refused, 1, 0, 10000, lists.data(), 1), 0);
    VideoIndexManagerDestory(refused);
}

}  // namespace

namespace {

struct Answers {
    int files = 0, sections = 0, events = 0, days = 0;
    bool operator==(const Answers&) const = default;
};

// Reduces the four queries to counts, each from new lists, so answers taken at different moments
// can be compared.
Answers AskEverything(unsigned long handle) {
    Answers answers;
    ChannelLists<_file_info_st, 4> files;
    answers.files = VideoIndexManagerGetFileInfo(handle, 0xF, 0, 100000, files.data(), 4);
    ChannelLists<_sectionInfo_st, 4> sections;
    answers.sections =
        VideoIndexManagerGetSectionInfo(handle, 0xF, 0, 100000, sections.data(), 4, 1);
    ChannelLists<_event_index_info_st, 4> events;
    answers.events = VideoIndexManagerGetEventInfo(handle, 0xF, ~0u, 0, 100000, events.data(), 4);
    CMyList<_tarvik_date> days;
    // The return value is no count, so the days are counted in the list.
    VideoIndexManagerGetDateInfo(handle, days);
    answers.days = days.GetCount();
    return answers;
}

std::vector<std::string> IndexBytes(const std::string& root, unsigned disks) {
    std::vector<std::string> bytes;
    for (unsigned disk = 0; disk < disks; ++disk)
        bytes.push_back(testsupport::ReadFile(root + "/" + testsupport::TarvikFolderName(disk) +
                                              "/reclog.bin"));
    return bytes;
}

TEST(VideoIndexConcurrencyTest, QueriesWhileDisksAreAddedSeeTheSetBeforeOrAfter) {
    RecorderDiskBuilder disk0, disk1;
    // Disk 0 has 40 files up to 25000 and disk 1 starts at 90000. AskEverything stops at 100000,
    // so it takes i = 0 to 16 of disk 1: 40 files before the add and 57 after.
    for (uint32_t i = 0; i < 40; ++i) {
        auto& file = disk0.File(i % 4, 1000 + i * 600, 1600 + i * 600);
        file.sections = {{1000 + i * 600, 1300 + i * 600}};
        file.events = {{1, 0, 1100 + i * 600}, {1, 0x80000000u, 1200 + i * 600}};
        disk1.File(i % 4, 90000 + i * 600, 90600 + i * 600).sections = {{90000 + i * 600, 90300 + i * 600}};
    }
    const std::string root = DiskSet("concurrent", {{0, disk0}, {1, disk1}});
    const std::vector<std::string> bytesBefore = IndexBytes(root, 2);

    // This handle gives the two permitted sets of answers with no other thread at work.
    const unsigned long reference = VideoIndexManagerInitial(nullptr, 1, root.c_str());
    const Answers before = AskEverything(reference);
    _PartitionLogInfo_st second[] = {Partition(1)};
    ASSERT_TRUE(VideoIndexManagerAddDisk(reference, second, 1));
    const Answers after = AskEverything(reference);
    VideoIndexManagerDestory(reference);
    // If the add changed no count, the threads below could not tell one state from the other.
    ASSERT_NE(before, after);

    const unsigned long handle = VideoIndexManagerInitial(nullptr, 1, root.c_str());
    std::atomic<int> wrong{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < 4; ++t) {
        askers.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                // Each call sees the disks before or after the add; an add
                // may fall between two calls.
                const Answers answers = AskEverything(handle);
                const auto oneOf = [](int answer, int a, int b) { return answer == a || answer == b; };
                if (!oneOf(answers.files, before.files, after.files) ||
                    !oneOf(answers.sections, before.sections, after.sections) ||
                    !oneOf(answers.events, before.events, after.events) ||
                    !oneOf(answers.days, before.days, after.days))
                    ++wrong;
            }
        });
    }
    std::thread adder([&] {
        // This call fails each time because of disk 7, though disk 1 alone would load. Run after
        // the good add too, it must neither remove disk 1 nor count it twice.
        _PartitionLogInfo_st missing[] = {Partition(1), Partition(7)};
        for (int i = 0; i < 50; ++i) VideoIndexManagerAddDisk(handle, missing, 2);
        // The result is not looked at here; the comparison with after, once the threads are
        // joined, shows that the add took effect.
        VideoIndexManagerAddDisk(handle, second, 1);
        for (int i = 0; i < 50; ++i) VideoIndexManagerAddDisk(handle, missing, 2);
    });
    for (std::thread& asker : askers) asker.join();
    adder.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(AskEverything(handle), after);
    VideoIndexManagerDestory(handle);
    // Nothing a query does writes to a disk.
    EXPECT_EQ(IndexBytes(root, 2), bytesBefore);
}

}  // namespace
