// The shared folder walks through a loaded test module: day folders, folder
// and file checks, grouping by time, match and event searches.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/tst_recordings/tst_recording_builder.h"
#include "tests/media_source/zidero_module_api.h"
#include "tests/support/test_home.h"

namespace {

// The module takes plain function pointers, which cannot capture, so the collectors below write to
// globals that SetUp empties before each test. A test that searches twice has to clear them
// itself.
std::vector<ZIDERO_DAY_INFO> g_days;
std::vector<ZIDERO_FILE_GROUP> g_groups;
std::vector<ZIDERO_EVENT_INFO> g_events;

// Also checks that the user pointer comes back unchanged, so a day search using this collector has
// to pass &g_days. The entry is copied, which keeps it usable after the callback returns.
void CollectDay(const ZIDERO_DAY_INFO* day, void* user) {
    EXPECT_EQ(user, &g_days);
    g_days.push_back(*day);
}
void CollectGroup(const ZIDERO_FILE_GROUP* group, void*) { g_groups.push_back(*group); }
void CollectEvent(const ZIDERO_EVENT_INFO* event, void*) { g_events.push_back(*event); }

// Leaves out the date, so expectations built on it compare the time of day only.
std::string Clock(const SYSTEMTIME& t) {
    char text[32];
    snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    return text;
}

// Takes just the first `count` entries of the fixed array; what lies behind them is not part of
// the group.
std::vector<int> Channels(const ZIDERO_FILE_GROUP& group) {
    return std::vector<int>(group.channel, group.channel + group.count);
}

class SearchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_days.clear();
        g_groups.clear();
        g_events.clear();
        root_ = testsupport::HomeRoot() + "/search/";
        // Goes before MakeFolder because mkdir fails on a folder that exists, and leftovers of an
        // earlier run would turn up in the searches.
        testsupport::RemoveTree(root_);
        ASSERT_TRUE(MakeFolder(root_));
        module_ = ZideroModule::Load("avsrc_test");
        ASSERT_NE(module_, nullptr);
    }

    // Creates one level only: the parent must exist, and a folder already there counts as failure.
    static bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }

    // The start set here goes into the recording's description. The time in the file name is given
    // separately to Write, so a test can make the two differ.
    static TstRecordingSpec Recording(const SYSTEMTIME& start, uint32_t durationMs = 60000) {
        TstRecordingSpec spec;
        spec.description.start = start;
        spec.description.durationMs = durationMs;
        spec.frames = VideoFrames(5, 5, 0, 40000);
        return spec;
    }

    // A recording of `channel` named after `start` in `folder`; returns its path.
    static std::string Write(const std::string& folder, const SYSTEMTIME& start, int channel,
                             TstRecordingSpec spec) {
        // The name comes from `start` and `channel` alone, whatever start the spec carries.
        const std::string path = TstPath(folder, start, channel);
        EXPECT_TRUE(WriteTstRecording(path, spec)) << path;
        return path;
    }
    static std::string Write(const std::string& folder, const SYSTEMTIME& start, int channel) {
        return Write(folder, start, channel, Recording(start));
    }

    static SYSTEMTIME At(int hour, int minute, int second) { return MakeSystemTime(2016, 3, 5, hour, minute, second); }

    std::string root_;
    std::unique_ptr<ZideroModule> module_;
};

// The first ten characters decide, so 2016-03-05x counts as a day, while 2016-3-5 fails for its
// missing zeros. The years 1969 and 2051, month 13, day 0 and letters in the year are refused too,
// which leaves two of the eight folders.
TEST_F(SearchesTest, SearchDayReportsDayFoldersOnly) {
    for (const char* name : {"2016-03-05", "2016-3-5", "2051-01-01", "2016-03-05x", "1969-12-31", "2016-13-01",
                             "2016-03-00", "abcd-03-05"})
        ASSERT_TRUE(MakeFolder(root_ + name)) << name;
    // Has a valid day name, so only the check for a folder can keep it out of the result.
    std::ofstream(root_ + "2016-03-06") << "a file, not a folder";

    EXPECT_EQ(module_->ZIDERO_SearchDay(root_.c_str(), &g_days, CollectDay), 0);
    ASSERT_EQ(g_days.size(), 2u);
    EXPECT_EQ(std::string(g_days[0].path), root_ + "2016-03-05/");
    EXPECT_EQ(std::string(g_days[1].path), root_ + "2016-03-05x/");
    for (const ZIDERO_DAY_INFO& day : g_days) {
        EXPECT_EQ(day.year, 2016);
        EXPECT_EQ(day.month, 3);
        EXPECT_EQ(day.day, 5);
    }
    g_days.clear();
    // A missing folder is no error for this search: it returns 0 and reports nothing.
    EXPECT_EQ(module_->ZIDERO_SearchDay((root_ + "missing/").c_str(), &g_days, CollectDay), 0);
    EXPECT_TRUE(g_days.empty());
}

// A refused file (2) does not end the walk, a file that opens (0) does; the
// listing is in name order, so the names fix the order of the checks.
TEST_F(SearchesTest, CheckFolderKeepsTheLastResultOfTheWalk) {
    TstRecordingSpec locked = Recording(At(10, 0, 0));
    // The check below passes no key, so this file is refused with 2.
    locked.description.key = "secret";
    TstRecordingSpec good = Recording(At(10, 0, 1));
    good.description.hasTerminalInfo = true;
    strcpy(good.description.terminalInfo.texts[2], "vehicle");
    good.description.hasIONames = true;
    strcpy(good.description.ioNames.names[0], "IO_1");
    good.description.ioNames.count = 1;

    const struct {
        const char* folder;
        bool thenBroken;
        bool thenGood;
        int result;
    } cases[] = {{"refused-then-broken/", true, false, 1},
                 {"refused-then-good/", false, true, 0},
                 {"refused-alone/", false, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = root_ + c.folder;
        ASSERT_TRUE(MakeFolder(folder));
        Write(folder, At(10, 0, 0), 0, locked);
        // The second file is named one second later, so it comes after the refused one in the
        // walk. The broken file's 1 then replaces the earlier 2, and the good file's 0 does the
        // same.
        if (c.thenBroken) std::ofstream(TstPath(folder, At(10, 0, 1), 0)) << "not a recording";
        if (c.thenGood) Write(folder, At(10, 0, 1), 0, good);
        // Both start out zeroed, so the empty text and zero count expected for a failed check show
        // that nothing was filled in.
        ZIDERO_TERMINAL_INFO terminal{};
        ZIDERO_IO_NAME names{};
        EXPECT_EQ(module_->ZIDERO_CheckFolder(folder.c_str(), nullptr, 0, 1, &terminal, &names), c.result);
        EXPECT_STREQ(terminal.texts[2], c.result == 0 ? "vehicle" : "");
        EXPECT_EQ(names.count, c.result == 0 ? 1u : 0u);
    }
}

TEST_F(SearchesTest, CheckFolderEntersDayFoldersAndReadsQuestionMarksAsSlashes) {
    const std::string day = root_ + "2016-03-05/";
    ASSERT_TRUE(MakeFolder(day));
    ASSERT_TRUE(MakeFolder(root_ + "not-a-day/"));
    Write(root_ + "not-a-day/", At(9, 0, 0), 0);  // never entered
    // Asked for directly, the folder passes, which proves that its recording is good. The 1 for
    // the root on the next line therefore means that the walk did not enter it; the day folder is
    // still empty.
    EXPECT_EQ(module_->ZIDERO_CheckFolder((root_ + "not-a-day/").c_str(), nullptr, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(module_->ZIDERO_CheckFolder(root_.c_str(), nullptr, 0, 0, nullptr, nullptr), 1);

    Write(day, At(10, 0, 0), 0);
    std::string questionMarks = root_;
    // Replaces each slash, the leading one included, so the path can be found only if the module
    // turns them all back.
    for (char& c : questionMarks) {
        if (c == '/') c = '?';
    }
    EXPECT_EQ(module_->ZIDERO_CheckFolder(root_.c_str(), nullptr, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(module_->ZIDERO_CheckFolder(questionMarks.c_str(), nullptr, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(module_->ZIDERO_CheckFolder((root_ + "missing/").c_str(), nullptr, 0, 0, nullptr, nullptr), 1);
}

TEST_F(SearchesTest, DayNamedLinksBackToAnOuterFolderAreNotWalkedAgain) {
    // root/2016-03-05 -> root, and root/2016-03-06/2016-03-07 -> root.
    ASSERT_EQ(symlink(".", (root_ + "2016-03-05").c_str()), 0);
    ASSERT_TRUE(MakeFolder(root_ + "2016-03-06"));
    ASSERT_EQ(symlink("..", (root_ + "2016-03-06/2016-03-07").c_str()), 0);
    // Gives 1 because no recording exists yet; that the call returns at all shows the loops are
    // cut.
    EXPECT_EQ(module_->ZIDERO_CheckFolder(root_.c_str(), nullptr, 0, 0, nullptr, nullptr), 1);

    Write(root_, At(10, 0, 0), 0);
    EXPECT_EQ(module_->ZIDERO_CheckFolder(root_.c_str(), nullptr, 0, 0, nullptr, nullptr), 0);
    // The log names the path of the link and not the folder it leads to. More than one walk may
    // log it, hence at least one.
    EXPECT_GE(CountLogLinesEndingWith("avsrc_test----", "folder already being walked, passed over: " + root_ +
                                                            "2016-03-05/"),
              1);
}

// A path one byte too long for the 260-byte fields is left out, never cut.
TEST_F(SearchesTest, PathsTooLongForTheirFieldAreLeftOut) {
    const std::string dayName = "2016-03-05";
    const std::string fileName = MakeTstName(At(10, 0, 0), 0, false);
    // A 260-byte field holds 259 characters and the closing zero, so 259 is the longest path that
    // fits and 260 the first that does not.
    for (const size_t dayPathLength : {259u, 260u}) {
        SCOPED_TRACE(dayPathLength);
        g_days.clear();
        g_groups.clear();
        // root + pad + "/" + day + "/" is exactly dayPathLength bytes.
        const size_t padLength = dayPathLength - root_.size() - 1 - dayName.size() - 1;
        const std::string base = root_ + std::string(padLength, dayPathLength == 259 ? 'a' : 'b') + "/";
        const std::string day = base + dayName + "/";
        ASSERT_EQ(day.size(), dayPathLength);
        ASSERT_TRUE(MakeFolder(base) && MakeFolder(day));
        EXPECT_EQ(module_->ZIDERO_SearchDay(base.c_str(), &g_days, CollectDay), 0);
        EXPECT_EQ(g_days.size(), dayPathLength == 259 ? 1u : 0u);
        for (const ZIDERO_DAY_INFO& found : g_days) EXPECT_EQ(std::string(found.path), day);

        // The file's path is longer still: both are left out of the search.
        Write(day, At(10, 0, 0), 0);
        // Even below the day path that fits, adding the file name passes the limit. The search
        // still returns 0, and the log line is the only sign of the file.
        EXPECT_EQ(module_->ZIDERO_SearchFile(day.c_str(), nullptr, CollectGroup), 0);
        EXPECT_TRUE(g_groups.empty());
        EXPECT_GE(CountLogLinesEndingWith("avsrc_test----", "skipped: " + day + fileName), 1);
    }
}

TEST_F(SearchesTest, GroupingByTimeTakesExactThenTolerantMatches) {
    // Channels 1 and 2 lie two seconds from the seed at 10:00:00, which is near enough. Channel 3
    // is five seconds from it and starts its own group, and channel 4 is four seconds from channel
    // 3, which is too far as well.
    const SYSTEMTIME times[] = {At(10, 0, 0), At(10, 0, 2), At(10, 0, 2), At(10, 0, 5), At(10, 0, 9)};
    for (int channel = 0; channel < 5; ++channel) Write(root_, times[channel], channel);

    EXPECT_EQ(module_->ZIDERO_SearchFile(root_.c_str(), nullptr, CollectGroup), 0);
    ASSERT_EQ(g_groups.size(), 3u);
    EXPECT_EQ(Channels(g_groups[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::string(g_groups[0].paths[0]), TstPath(root_, times[0], 0));
    EXPECT_EQ(std::string(g_groups[0].paths[2]), TstPath(root_, times[2], 2));
    // The seed starts the slot; the last file taken decides its start.
    EXPECT_EQ(Clock(g_groups[0].start), "10:00:02");
    EXPECT_EQ(Channels(g_groups[1]), (std::vector<int>{3}));
    EXPECT_EQ(Clock(g_groups[1].start), "10:00:05");
    EXPECT_EQ(Channels(g_groups[2]), (std::vector<int>{4}));
    EXPECT_EQ(Clock(g_groups[2].start), "10:00:09");
    for (const ZIDERO_FILE_GROUP& group : g_groups) EXPECT_EQ(group.durationMs, 60000u);
}

TEST_F(SearchesTest, GroupingStopsAtNineFilesAndIgnoresTheDate) {
    // Sixteen files share one clock time, so the limit of nine alone splits them: channels 0 to 8
    // fill the first group and channel 9 seeds the second.
    for (int channel = 0; channel < 16; ++channel) Write(root_, At(10, 0, 0), channel);
    const SYSTEMTIME nextDay = MakeSystemTime(2016, 3, 6, 10, 0, 0);
    Write(root_, nextDay, 0);

    EXPECT_EQ(module_->ZIDERO_SearchFile(root_.c_str(), nullptr, CollectGroup), 0);
    ASSERT_EQ(g_groups.size(), 2u);
    EXPECT_EQ(Channels(g_groups[0]), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The next day's channel 0 has the second seed's clock time and a channel
    // that group lacks.
    EXPECT_EQ(Channels(g_groups[1]), (std::vector<int>{0, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(std::string(g_groups[1].paths[0]), TstPath(root_, nextDay, 0));
}

TEST_F(SearchesTest, AFileOfLengthZeroGivesWayToTheNextOfItsGroup) {
    // The description says 09:59:59 while the file name says 10:00:00, so a group start taken from
    // this file's description would show.
    TstRecordingSpec first = Recording(MakeSystemTime(2016, 3, 5, 9, 59, 59), 0);
    first.description.hasIONames = true;
    strcpy(first.description.ioNames.names[0], "first");
    first.description.ioNames.count = 1;
    TstRecordingSpec second = Recording(At(10, 0, 0), 5000);
    second.description.hasIONames = true;
    strcpy(second.description.ioNames.names[0], "second");
    second.description.ioNames.count = 2;
    Write(root_, At(10, 0, 0), 0, first);
    Write(root_, At(10, 0, 0), 1, second);

    EXPECT_EQ(module_->ZIDERO_SearchFile(root_.c_str(), nullptr, CollectGroup), 0);
    ASSERT_EQ(g_groups.size(), 1u);
    // The zero-length file stays a member of the group; only its duration, start and names give
    // way to those of the second file.
    EXPECT_EQ(g_groups[0].count, 2u);
    EXPECT_EQ(g_groups[0].durationMs, 5000u);
    EXPECT_EQ(Clock(g_groups[0].start), "10:00:00");
    EXPECT_STREQ(g_groups[0].ioNames.names[0], "second");
    EXPECT_EQ(g_groups[0].ioNames.count, 2u);
}

TEST_F(SearchesTest, FilesThatCannotBeReadAreLeftOutOfTheirGroup) {
    Write(root_, At(10, 0, 0), 0);
    // Files are grouped by name before they are opened, so this one joins channel 0 despite its
    // content. The unreadable files at 11:00 and 12:00 have no readable partner, and their groups
    // are not reported.
    std::ofstream(TstPath(root_, At(10, 0, 0), 1)) << "not a recording";
    std::ofstream(TstPath(root_, At(11, 0, 0), 0)) << "not a recording either";
    TstRecordingSpec throwing = Recording(At(12, 0, 0));
    throwing.description.testFlags = kTstOpenThrowsRuntimeError;
    Write(root_, At(12, 0, 0), 0, throwing);
    // The X where the name rule wants N or A keeps this file from being grouped at all.
    std::ofstream(root_ + "T20160305-100000-02X.tst") << "no recording name";

    EXPECT_EQ(module_->ZIDERO_SearchFile(root_.c_str(), nullptr, CollectGroup), 0);
    ASSERT_EQ(g_groups.size(), 1u);
    // Both files are in the group; only the one that opened gave its information.
    EXPECT_EQ(Channels(g_groups[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(g_groups[0].durationMs, 60000u);
}

TEST_F(SearchesTest, ChecksCatchAndLogWhatAnOpenThrows) {
    TstRecordingSpec seg = Recording(At(10, 0, 0));
    seg.description.testFlags = kTstOpenThrowsSegException;
    const std::string segPath = Write(root_, At(10, 0, 0), 0, seg);
    TstRecordingSpec other = Recording(At(10, 0, 0));
    other.description.testFlags = kTstOpenThrowsRuntimeError;
    const std::string otherPath = Write(root_, At(10, 0, 0), 1, other);

    // Neither exception may leave the module: each check turns it into result 1, the same as for
    // the missing file after them.
    EXPECT_EQ(module_->ZIDERO_CheckFile(segPath.c_str(), nullptr, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(module_->ZIDERO_CheckFile(otherPath.c_str(), nullptr, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(module_->ZIDERO_CheckFile((root_ + "not-a-recording.tst").c_str(), nullptr, 0, 0, nullptr, nullptr),
              1);
    // The texts are matched letter for letter, spacing and spelling included, and each exactly
    // once. The log must therefore not hold these lines from earlier checks when the test starts.
    EXPECT_EQ(CountLogLinesEndingWith("avsrc_test----", "  get exception: message  detail"), 1);
    EXPECT_EQ(CountLogLinesEndingWith("avsrc_test----", "   get unkonw execption.."), 1);
}

TEST_F(SearchesTest, MatchSearchReportsTheGroupHoldingTheFile) {
    const std::string first = Write(root_, At(10, 0, 0), 0);
    Write(root_, At(10, 0, 1), 1);
    const std::string later = Write(root_, At(11, 0, 0), 0);

    // Only the group with the named file is delivered; the recording at 11:00 is in the same
    // folder but must not appear.
    EXPECT_EQ(module_->ZIDERO_SearchMatchFile(first.c_str(), nullptr, CollectGroup), 0);
    ASSERT_EQ(g_groups.size(), 1u);
    EXPECT_EQ(Channels(g_groups[0]), (std::vector<int>{0, 1}));
    g_groups.clear();
    EXPECT_EQ(module_->ZIDERO_SearchMatchFile(later.c_str(), nullptr, CollectGroup), 0);
    ASSERT_EQ(g_groups.size(), 1u);
    EXPECT_EQ(std::string(g_groups[0].paths[0]), later);
    g_groups.clear();
    // Unlike a folder search, a match search fails with 1 when nothing matches: here a well-formed
    // name without a file, then a name outside the rule.
    EXPECT_EQ(module_->ZIDERO_SearchMatchFile(TstPath(root_, At(12, 0, 0), 0).c_str(), nullptr, CollectGroup), 1);
    EXPECT_EQ(module_->ZIDERO_SearchMatchFile((root_ + "other.tst").c_str(), nullptr, CollectGroup), 1);
    EXPECT_TRUE(g_groups.empty());
}

TEST_F(SearchesTest, EventSearchDeliversEveryValidLineBeforeItReturns) {
    // The lines differ in how they end: CR LF, a bare newline, and no newline at all for the last
    // one, which must still be read. The text line and the one with February 30 and hour 25 are
    // skipped without ending the search.
    std::ofstream(root_ + "events.txt", std::ios::binary) << "2016-03-05 10:00:01 2 1003\r\n"
                                                             "not an event\n"
                                                             "2016-03-05 10:00:02 1 2101\n"
                                                             "2016-02-30 25:00:00 1 1\n"
                                                             "2016-03-05 23:59:59 3 3002";
    EXPECT_EQ(module_->ZIDERO_SearchEvent(root_.c_str(), nullptr, CollectEvent), 0);
    // Counted right after the call, so the callbacks must have run before it returned and not
    // later from another thread.
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(Clock(g_events[0].time), "10:00:01");
    EXPECT_EQ(g_events[0].eventClass, 2u);
    EXPECT_EQ(g_events[0].code, 1003u);
    EXPECT_EQ(g_events[1].code, 2101u);
    EXPECT_EQ(Clock(g_events[2].time), "23:59:59");
    EXPECT_EQ(g_events[2].eventClass, 3u);
    g_events.clear();
    EXPECT_EQ(module_->ZIDERO_SearchEvent((root_ + "missing/").c_str(), nullptr, CollectEvent), 0);
    EXPECT_TRUE(g_events.empty());
}

}  // namespace
