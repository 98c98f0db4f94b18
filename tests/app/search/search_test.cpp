// CSearch over recordings of the test format, through the engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/search/search.h"
#include "outside/zentho/include/avplay.h"
#include "tests/fixtures/tst_recordings/tst_recording_builder.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"

namespace {

// Five recordings of channel 0 whose names run 10:00 to 10:04, so the module
// finds them in that order, but whose headers start at these times: two of
// them in the same second.
struct Written {
    const char* nameTime;
    int startHour;
    int startMinute;
};
// Ordered by start, the names read 100400, 100100, 100300, 100200, 100000. The two that start at
// 9:00 are not neighbours in name order, so keeping their arrival order is a real test.
constexpr Written kWritten[] = {{"100000", 12, 0}, {"100100", 9, 0}, {"100200", 11, 0}, {"100300", 9, 0},
                                {"100400", 8, 0}};

// Removes what an earlier test or run left under this name, so a search finds only the files
// written afterwards. The returned path ends in a slash, and callers append file names directly.
std::string MakeFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name + "/";
    testsupport::RemoveTree(folder);
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    return folder;
}

// A failed ASSERT leaves only this function and the calling test goes on, so the callers check the
// number of entries themselves.
void WriteRecordings(const std::string& folder) {
    for (int i = 0; i < 5; ++i) {
        const Written& w = kWritten[i];
        TstRecordingSpec spec;
        spec.description.start = MakeSystemTime(2016, 3, 5, w.startHour, w.startMinute, 0);
        spec.description.durationMs = 30000;
        spec.frames = VideoFrames(5, 5, 0, 40000);
        const std::string path = folder + "T20160305-" + w.nameTime + "-00N.tst";
        ASSERT_TRUE(WriteTstRecording(path, spec)) << path;
    }
}

// The name times of the entries' first files, in list order.
std::vector<std::string> NameTimes(const std::vector<RecordFileEntry>& entries) {
    std::vector<std::string> times;
    for (const RecordFileEntry& entry : entries) {
        const std::string path = entry.group.paths[0];
        // The path ends in six digits of time and the eight characters "-00N.tst", so the time
        // begins 14 characters before the end.
        times.push_back(path.substr(path.size() - 14, 6));
    }
    return times;
}

// The test home's paths are ASCII.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(AVPLAY_Initialize(), 0); }
    void TearDown() override { AVPLAY_UnInitialize(); }
};

TEST_F(SearchTest, FoundSlotsComeOutInStartOrderEqualStartsInArrivalOrder) {
    // A folder name beyond ASCII reaches the module as UTF-8.
    const std::string folder = MakeFolder("записи-录像");
    WriteRecordings(folder);

    // The module delivers them in name order, which is not start order.
    std::vector<RecordFileEntry> arrivals;
    PlayOpenParam param{};
    strcpy(param.moduleName, "avsrc_test.dll");
    // The callback is handed over as a plain function pointer, so the lambda captures nothing and
    // receives the vector through the user argument.
    ASSERT_EQ(AVPLAY_SearchFile(folder.c_str(), &param, &arrivals,
                                [](const ZIDERO_FILE_GROUP* group, void* user) {
                                    RecordFileEntry entry{};
                                    entry.group = *group;
                                    static_cast<std::vector<RecordFileEntry>*>(user)->push_back(entry);
                                }),
              0);
    // Secures the premise of the test: if the module already delivered in start order, the check
    // on CSearch below would prove nothing.
    ASSERT_EQ(NameTimes(arrivals), (std::vector<std::string>{"100000", "100100", "100200", "100300", "100400"}));

    CSearch search;
    // A folder that does not exist still counts as searched and gives an empty list, unlike the
    // refused names in the next test.
    ASSERT_EQ(search.Search(L"/nowhere-at-all"), 1);
    EXPECT_TRUE(search.Entries().empty());
    // Wide converts byte by byte and would spoil the name beyond ASCII, so that part is appended
    // as a wide literal. The path has no closing slash here, and the search has to cope with that.
    const std::wstring wide = Wide(testsupport::HomeRoot()) + L"/записи-录像";
    ASSERT_EQ(search.Search(wide.c_str()), 1);
    EXPECT_STREQ(search.OpenParam().moduleName, "avsrc_test.so");
    // Starts at 8:00, twice 9:00, 11:00 and 12:00; of the equal pair, 100100 arrived first and
    // stays first.
    EXPECT_EQ(NameTimes(search.Entries()), (std::vector<std::string>{"100400", "100100", "100300", "100200", "100000"}));
    for (const RecordFileEntry& entry : search.Entries()) {
        EXPECT_EQ(entry.group.count, 1u);
        EXPECT_EQ(entry.group.durationMs, 30000u);
        EXPECT_EQ(entry.name[0], '\0');
        EXPECT_EQ(entry.state, 0);
    }
}

TEST_F(SearchTest, AFolderThatCannotBeSearchedLeavesTheListAsItWas) {
    const std::string folder = MakeFolder("five");
    WriteRecordings(folder);
    CSearch search;
    ASSERT_EQ(search.Search(Wide(folder).c_str()), 1);
    ASSERT_EQ(search.Entries().size(), 5u);

    // More than 300 characters, so this one is too long however it is counted.
    const std::wstring tooLong = Wide(folder) + std::wstring(300, L'x');
    // Only 101 characters, but each of the 100 after the slash takes three bytes in UTF-8. The
    // limit has to be applied to the converted path, not to the wide one.
    const std::wstring fitsButNotAsUtf8 = L"/" + std::wstring(100, L'录');  // 301 bytes in UTF-8
    // The casts give all list elements one type, without which the loop's type could not be
    // deduced from nullptr and the arrays.
    for (const wchar_t* refused : {static_cast<const wchar_t*>(nullptr), L"", tooLong.c_str(),
                                   fitsButNotAsUtf8.c_str()}) {
        EXPECT_EQ(search.Search(refused), 0);
        // The result of the last successful search survives a refused one, so the five entries are
        // still there after each round.
        EXPECT_EQ(search.Entries().size(), 5u);
    }
}

TEST_F(SearchTest, AFolderOfNoKnownFamilyGivesAnEmptyList) {
    const std::string folder = MakeFolder("five");
    WriteRecordings(folder);
    const std::string strange = MakeFolder("strange");
    FILE* file = fopen((strange + "clip.mov").c_str(), "w");
    ASSERT_NE(file, nullptr);
    fclose(file);

    CSearch search;
    // Fills the list first, so that the empty list at the end shows the second search replaced it.
    ASSERT_EQ(search.Search(Wide(folder).c_str()), 1);
    ASSERT_EQ(search.Entries().size(), 5u);
    EXPECT_EQ(search.Search(Wide(strange).c_str()), 1);
    EXPECT_TRUE(search.Entries().empty());
}

TEST(SearchFilterTest, SelectsTheEntriesStartingWithinTheBounds) {
    std::vector<RecordFileEntry> entries(4);
    const int hours[] = {8, 9, 10, 11};
    for (int i = 0; i < 4; ++i) entries[i].group.start = testsupport::MakeSystemTime(2016, 3, 5, hours[i]);
    auto at = [](int hour, int minute, int second, int milliseconds = 0) {
        return testsupport::MakeSystemTime(2016, 3, 5, hour, minute, second, milliseconds);
    };
    // Both ends belong to the range, so 9:00:00 to 10:00:00 selects two entries, while 9:00:01 to
    // 9:59:59 falls between them and selects none. Reversed bounds are not swapped; they select
    // nothing.
    const struct {
        SYSTEMTIME start;
        SYSTEMTIME end;
        std::vector<int> hours;
    } cases[] = {
        {at(9, 0, 0), at(10, 0, 0), {9, 10}},              // both bounds included
        {at(8, 59, 59, 999), at(9, 0, 0, 1), {9}},         // to the second
        {at(9, 0, 1), at(9, 59, 59), {}},
        {at(0, 0, 0), at(23, 59, 59), {8, 9, 10, 11}},
        {at(11, 0, 0), at(8, 0, 0), {}},                   // reversed bounds
    };
    for (const auto& c : cases) {
        // The output starts with two blank entries, whose hour is 0, so old content that was not
        // replaced would show up in the comparison. The result is 1 even where no entry matches.
        std::vector<RecordFileEntry> output(2);
        EXPECT_EQ(CSearch::FilterByTime(c.start, c.end, entries, output), 1);
        std::vector<int> got;
        for (const RecordFileEntry& entry : output) got.push_back(entry.group.start.wHour);
        EXPECT_EQ(got, c.hours) << testsupport::SystemTimeText(c.start) << " - " << testsupport::SystemTimeText(c.end);
    }

    // With no input the result is 0 and the output is left alone, so a caller who ignores the
    // result would go on with the old entries.
    std::vector<RecordFileEntry> untouched(3);
    EXPECT_EQ(CSearch::FilterByTime(at(0, 0, 0), at(23, 0, 0), {}, untouched), 0);
    EXPECT_EQ(untouched.size(), 3u);

    // The output may be the input itself.
    EXPECT_EQ(CSearch::FilterByTime(at(10, 0, 0), at(12, 0, 0), entries, entries), 1);
    // Of the hours 8 to 11, those from 10:00 on remain, in their old order. The filter therefore
    // must not clear the output before it has read the input.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].group.start.wHour, 11);
}

}  // namespace
