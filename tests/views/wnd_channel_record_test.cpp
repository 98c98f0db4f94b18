// The channel lanes: labels, scrolling and the slider by channel count, the
// spans of the found groups on the lanes of their own channels, the cursor
// text and the played time on the day's wall clock, and the telemetry
// views' lane calls.
#include <gtest/gtest.h>

#include "tests/views/curve_window_test.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>

#include "app/language.h"
#include "app/record_color_mgr.h"
#include "platform/core/folders.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/ui/recording_receiver.h"
#include "ui/pickers/wnd_picker_slider.h"
#include "views/player_telemetry_views.h"
#include "views/wnd_channel_record.h"
#include "workspace/base/player_messages.h"

namespace {

// Feeds hand-made recording groups to the channel lane window and checks what comes out: coloured
// cells, cursor text, posted play messages and painted pixels. A group built by LaneGroup is
// published as a file list, and BuildSpans turns that list into cells on the summary and on the
// channel lanes. The list has to be set before a build, and Refresh has to run before a rebuild,
// because builds add to the cells already there. The fixture picks the English texts after the
// base set-up, since the label test compares with them. One test runs without the fixture, on the
// per-group conversion alone.
class ChannelLanesTest : public CurveWindowTest {
protected:
    void SetUp() override {
        CurveWindowTest::SetUp();
        CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(core::ProgramFolder()) +
                                                  QStringLiteral("Language/english"));
    }
};

// An arbitrary tag for these tests: it goes in through SetPlayTarget and must come back unchanged
// as the WPARAM of the posted message.
constexpr WPARAM kLanePlayAtTime = 1034;

// Builds a found group from zeroed memory, so fields not set here stay zero. The channel array
// holds sixteen entries and nothing here checks the bound, so pass at most sixteen channels.
RecordFileEntry LaneGroup(SYSTEMTIME start, uint32_t durationMs, bool alarm, std::initializer_list<int> channels) {
    RecordFileEntry entry{};
    entry.group.start = start;
    entry.group.durationMs = durationMs;
    entry.group.alarmFlag = alarm ? 1 : 0;
    // The count doubles as the write index: {0, 1, 3, 40} fills entries 0 to 3 and leaves count at
    // 4.
    for (int channel : channels) entry.group.channel[entry.group.count++] = channel;
    return entry;
}

// Keeps the stored order, so comparing the result with a vector checks the number of cells and
// their order as well as the starts.
std::vector<int> LaneStartsOf(CDrawColorCell& lane) {
    std::vector<int> starts;
    for (const ColorCell& cell : lane.Cells()) starts.push_back(cell.start);
    return starts;
}

TEST_F(ChannelLanesTest, TheChannelCountLabelsTheLanesAndSetsTheSliderAndScrolling) {
    struct Case {
        int count;
        int laneCount;
        bool slider;
        // Follows the lane count, not the first lane that can be reached: with 16 lanes the slider
        // goes to 16 while the first lane stops at 16 - 8 = 8. Positions near the end therefore
        // have to be clamped, as 13 giving 8 shows.
        int sliderMax;
        int scrollTo;   // ScrollToLane
        int firstLane;  // after it
        int wheelTo;    // OnVerticalScroll, from lane 0
        int wheelLane;
    };
    const Case cases[] = {
        {4, 4, false, 4, 2, 0, 1, 0},       // all four fit: nothing scrolls
        {12, 12, true, 12, 7, 4, 2, 2},     // 7 + 8 lanes pass 12: lane 4
        {12, 12, true, 12, -1, 0, 9, 4},    // -1 changes nothing; 9 + 3 reaches the end
        {16, 16, true, 16, 5, 5, 13, 8},
        {40, 16, true, 16, 20, 8, 12, 8},   // at most sixteen lanes
    };
    for (const Case& c : cases) {
        // A fresh window for each row starts at lane 0, which is what lets the -1 row expect 0 as
        // "unchanged".
        CWndChannelRecord lanes;
        lanes.resize(700, 300);
        lanes.show();
        EXPECT_EQ(lanes.SummaryLane().Label(), QStringLiteral("All"));
        EXPECT_EQ(lanes.Lane(7).Label(), QStringLiteral("8"));
        EXPECT_EQ(lanes.LaneCount(), 8);

        lanes.SetChannelCount(c.count);
        EXPECT_EQ(lanes.LaneCount(), c.laneCount) << c.count;
        for (int i = 0; i < c.laneCount; ++i) EXPECT_EQ(lanes.Lane(i).Label(), QString("CH%1").arg(i + 1));
        // Lanes past the count keep their plain number, so with four channels the fifth reads "5",
        // not "CH5". The guard also keeps the index in range, since with sixteen lanes there is no
        // lane 16.
        if (c.laneCount < 8) {
            EXPECT_EQ(lanes.Lane(c.laneCount).Label(), QString::number(c.laneCount + 1));
        }
        EXPECT_EQ(lanes.IsVertSliderShown(), c.slider) << c.count;
        EXPECT_EQ(lanes.VertSlider().GetRangeMax(), c.sliderMax) << c.count;

        lanes.ScrollToLane(c.scrollTo);
        EXPECT_EQ(lanes.FirstLane(), c.firstLane) << c.count << " scroll " << c.scrollTo;
        lanes.ScrollToLane(0);
        lanes.OnVerticalScroll(c.wheelTo);
        EXPECT_EQ(lanes.FirstLane(), c.wheelLane) << c.count << " slider " << c.wheelTo;
    }
}

TEST_F(ChannelLanesTest, EachGroupSpansTheSummaryAndTheLanesOfItsOwnChannels) {
    CWndChannelRecord lanes;
    lanes.SetChannelCount(4);
    // The third member of SYSTEMTIME is the day of the week and the fourth the day of the month,
    // so this is Wednesday 1 May, not 3 May.
    const SYSTEMTIME day{2024, 5, 3, 1, 10, 15, 30, 0};
    std::vector<RecordFileEntry> list = {
        LaneGroup(day, 125'999, false, {0, 1, 2, 3}),              // every channel
        LaneGroup({2024, 5, 3, 1, 8, 0, 0, 0}, 60'000, true, {0, 1, 3, 40}),  // 40 is no channel
        LaneGroup({2024, 5, 6, 4, 9, 0, 0, 0}, 1'000, false, {5}),   // another day; a lane past the count
    };
    // Overwrites the zeros left by LaneGroup, which would otherwise count as channel 0 once the
    // count below is raised past the real entries.
    for (int i = 1; i < 16; ++i) list[2].group.channel[i] = 99;
    list[2].group.count = 20;  // only the sixteen entries there are read
    lanes.BuildSpans();  // no list yet
    EXPECT_TRUE(lanes.SummaryLane().IsEmpty());
    lanes.SetFileList(PublishFoundSlots(list));
    EXPECT_EQ(lanes.BuildSpans(), 0);

    const COLORREF normal = CRecordColorMgr::Instance().GetNormalColor();
    const COLORREF alarm = CRecordColorMgr::Instance().GetColor(1001);
    // Starts are seconds of the day and lengths are cut to whole seconds: 10:15:30 is 36930, and
    // 125'999 ms adds 125 to give 37055. The cells come out sorted by start although the 10:15:30
    // group is first in the list, and the group of another day is still on the summary.
    EXPECT_EQ(lanes.SummaryLane().Cells(),
              (std::vector<ColorCell>{{28800, 28860, alarm}, {32400, 32401, normal}, {36930, 37055, normal}}));
    EXPECT_EQ(LaneStartsOf(lanes.Lane(0)), (std::vector<int>{28800, 36930}));
    EXPECT_EQ(LaneStartsOf(lanes.Lane(1)), (std::vector<int>{28800, 36930}));
    // The alarm group names channels 0, 1 and 3, so this lane has the first group alone.
    EXPECT_EQ(LaneStartsOf(lanes.Lane(2)), (std::vector<int>{36930}));
    EXPECT_EQ(LaneStartsOf(lanes.Lane(3)), (std::vector<int>{28800, 36930}));
    // Lane 5 is empty too, although the third group names channel 5: with a channel count of 4
    // that group reaches just the summary.
    for (int i = 4; i < CWndChannelRecord::kMaxLanes; ++i) EXPECT_TRUE(lanes.Lane(i).IsEmpty()) << i;
    const SYSTEMTIME built = lanes.Day();
    // The day is the full start of the first listed group, time included, not that of the earliest
    // one. SYSTEMTIME is eight 16-bit fields without padding, so comparing bytes is exact.
    EXPECT_EQ(std::memcmp(&built, &day, sizeof day), 0);

    // Not emptied by a second build: Refresh starts over.
    lanes.BuildSpans();
    EXPECT_EQ(lanes.SummaryLane().Cells().size(), 6u);
    lanes.Reset();
    // Reset leaves the spans alone; it takes Refresh to drop them.
    EXPECT_EQ(lanes.SummaryLane().Cells().size(), 6u);
    lanes.Refresh();
    EXPECT_TRUE(lanes.SummaryLane().IsEmpty());
    EXPECT_TRUE(lanes.Lane(0).IsEmpty());
    lanes.SetFileList(PublishFoundSlots({}));
    lanes.BuildSpans();
    EXPECT_TRUE(lanes.SummaryLane().IsEmpty());
}

TEST_F(ChannelLanesTest, TheCursorReadsAndADoubleClickPlaysTheDaysWallClockTime) {
    struct Case {
        const char* zone;
        SYSTEMTIME day;
        double second;
        const char* cursor;
        LPARAM played;
    };
    // The cursor text rounds to the nearest second while the played time cuts the fraction off:
    // 59.5 reads 00:01:00 but plays second 59. A POSIX zone of CST-8 is eight hours ahead of UTC,
    // so 01:00 on 1 May is 17:00 UTC on 30 April, 1714496400. The last row starts its group at
    // 23:00 to show that just the date of the day counts.
    const Case cases[] = {
        {"CST-8", {2024, 5, 3, 1, 10, 15, 30, 0}, 3600.9, "01:00:01", 1714496400},
        {"CST-8", {2024, 5, 3, 1, 10, 15, 30, 0}, 59.5, "00:01:00", 1714496400 - 3600 + 59},
        {"CST-8", {2024, 5, 3, 1, 10, 15, 30, 0}, 86399.4, "23:59:59", 1714496400 - 3600 + 86399},
        {"CST-8", {2040, 6, 5, 1, 0, 0, 0, 0}, 36000, "10:00:00", 2222128800},  // past 32 bits
        // Summer time starts at 02:00: ten hours after midnight would read 11:00.
        {testsupport::kSummerTimeZone, {2024, 3, 0, 31, 23, 0, 0, 0}, 36000, "10:00:00", 1711872000},
    };
    uitest::RecordingReceiver wall{WM_PLAYER_CHANNELRECORD};
    for (const Case& c : cases) {
        // Stays in force for the whole case, because turning a wall clock time into Unix time
        // depends on the process's zone.
        testsupport::ScopedTimeZone zone(c.zone);
        std::vector<RecordFileEntry> list = {LaneGroup(c.day, 60'000, false, {0})};
        CWndChannelRecord lanes;
        lanes.SetFileList(PublishFoundSlots(list));
        lanes.SetPlayTarget(wall.Target(), WM_PLAYER_CHANNELRECORD, kLanePlayAtTime);
        // Needed before the double click: the build supplies the day, and without it nothing is
        // posted.
        lanes.BuildSpans();
        EXPECT_EQ(lanes.FormatCursorText(c.second, nullptr), QString::fromLatin1(c.cursor)) << c.second;
        // The receiver is shared by the cases, so messages of the previous one must go first.
        wall.seen.clear();
        lanes.OnPlotDoubleClick(c.second, nullptr);
        EXPECT_EQ(wall.Delivered(), (std::vector<uitest::RecordingReceiver::Seen>{
                                        {WM_PLAYER_CHANNELRECORD, kLanePlayAtTime, c.played}}))
            << c.zone << " " << c.second;
    }
}

TEST_F(ChannelLanesTest, NothingIsPostedWithoutSpansOrWithoutATarget) {
    uitest::RecordingReceiver wall{WM_PLAYER_CHANNELRECORD};
    std::vector<RecordFileEntry> list = {LaneGroup({2024, 5, 3, 1, 10, 0, 0, 0}, 60'000, false, {0})};
    {
        CWndChannelRecord lanes;  // a target, no spans
        lanes.SetPlayTarget(wall.Target(), WM_PLAYER_CHANNELRECORD, kLanePlayAtTime);
        // Second 36010 is 10:00:10, inside the one-minute group used below, so the missing message
        // cannot be put down to a click beside a span.
        lanes.OnPlotDoubleClick(36010, nullptr);
    }
    {
        CWndChannelRecord lanes;  // spans, no target
        lanes.SetFileList(PublishFoundSlots(list));
        lanes.BuildSpans();
        lanes.OnPlotDoubleClick(36010, nullptr);
    }
    EXPECT_TRUE(wall.Delivered().empty());
}

TEST_F(ChannelLanesTest, TheLanesPaintTheirRowsAndSpansAndTheTelemetryViewsReachTheOneWindow) {
    PlayerTelemetryViews views;
    TelemetryViews& seam = views;
    seam.Lanes().SetChannelCount(4);  // no window yet: nothing happens
    seam.Lanes().BuildSpans();
    EXPECT_EQ(CWndChannelRecord::GetInstance(), nullptr);

    std::vector<RecordFileEntry> list = {
        LaneGroup({2024, 5, 3, 1, 6, 0, 0, 0}, 3 * 3600'000, false, {0, 1, 3}),
        LaneGroup({2024, 5, 3, 1, 12, 0, 0, 0}, 4 * 3600'000, true, {1, 2}),
    };
    // Held by pointer so that the test can destroy the window midway and see the instance go back
    // to null.
    auto lanes = std::make_unique<CWndChannelRecord>();
    EXPECT_EQ(CWndChannelRecord::GetInstance(), lanes.get());
    lanes->resize(900, 320);
    lanes->show();
    seam.Lanes().SetChannelCount(4);
    seam.Lanes().SetFileList(PublishFoundSlots(list));
    seam.Lanes().Refresh();
    seam.Lanes().BuildSpans();
    seam.Lanes().Reset();
    EXPECT_EQ(lanes->LaneCount(), 4);
    EXPECT_EQ(lanes->Lane(2).Cells().size(), 1u);

    const QImage image = lanes->grab().toImage();
    const RECT plot = lanes->PlotRect();
    // One row more than the visible lanes, because the summary takes the top row.
    const int step = (plot.bottom - plot.top) / (CWndChannelRecord::kVisibleLanes + 1);
    // Samples the middle of a row, away from its borders. The second is scaled over the 86400 of a
    // day, so 07:00 lies 25200 / 86400, about 29 percent, across the plot.
    const auto rowColourAt = [&](int row, int second) {
        const int x = plot.left + int(double(second) * (plot.right - plot.left) / 86400);
        const QColor pixel = image.pixelColor(x, plot.top + row * step + step / 2);
        return RGB(pixel.red(), pixel.green(), pixel.blue());
    };
    const COLORREF normal = CRecordColorMgr::Instance().GetNormalColor();
    const COLORREF alarm = CRecordColorMgr::Instance().GetColor(1001);
    // Row 0 the summary, then the lanes labelled 1 to 4.
    EXPECT_EQ(rowColourAt(0, 3 * 3600), CWndChannelRecord::kSummaryRowColour);
    // 07:00 lies in the normal group, 06:00 to 09:00, and 14:00 in the alarm group, 12:00 to
    // 16:00; 03:00 above lies in neither and shows the row's background.
    EXPECT_EQ(rowColourAt(0, 7 * 3600), normal);
    EXPECT_EQ(rowColourAt(0, 14 * 3600), alarm);
    EXPECT_EQ(rowColourAt(1, 7 * 3600), normal);
    // Even and odd go by lane index, not by row: row 1 is lane 0 and so even, row 4 is lane 3 and
    // so odd.
    EXPECT_EQ(rowColourAt(1, 14 * 3600), CWndChannelRecord::kEvenRowColour);
    EXPECT_EQ(rowColourAt(2, 14 * 3600), alarm);
    EXPECT_EQ(rowColourAt(3, 7 * 3600), CWndChannelRecord::kEvenRowColour);  // lane 3 has no channel 2 span
    EXPECT_EQ(rowColourAt(4, 7 * 3600), normal);
    EXPECT_EQ(rowColourAt(4, 20 * 3600), CWndChannelRecord::kOddRowColour);
    EXPECT_NE(rowColourAt(5, 7 * 3600), CWndChannelRecord::kEvenRowColour);  // four lanes only

    lanes.reset();
    EXPECT_EQ(CWndChannelRecord::GetInstance(), nullptr);
    // With the window gone the call must again do nothing, as it did before there was one.
    seam.Lanes().Refresh();
}

// Runs BuildSpans on a second thread while this one changes the channel count and paints. The
// final checks would show cells lost or put out of order by the overlap.
TEST_F(ChannelLanesTest, AWorkerBuildsTheLanesWhileTheyArePaintedAndRecounted) {
    std::vector<RecordFileEntry> list;
    for (int i = 0; i < 2000; ++i)
        list.push_back(LaneGroup({2024, 5, 3, WORD(1 + i / 100), WORD(i % 24), WORD(i % 60), 0, 0}, 90'000, i % 10 == 0,
                                 {i % 4, 4 + i % 4}));
    CWndChannelRecord lanes;
    lanes.resize(700, 300);
    lanes.SetFileList(PublishFoundSlots(list));
    std::atomic<bool> done{false};
    // Captures the window by reference, so the thread has to be joined before the window goes out
    // of scope. No ASSERT may come between here and the join: an early return would destroy a
    // joinable thread and end the process.
    std::thread worker([&] {
        for (int run = 0; run < 10; ++run) lanes.BuildSpans();
        done = true;
    });
    int paints = 0;
    // The second condition forces at least one paint even when the worker is done before the loop
    // begins.
    while (!done || paints == 0) {
        lanes.SetChannelCount(4 + paints % 5);
        lanes.grab();
        ++paints;
    }
    worker.join();
    const std::vector<ColorCell> summary = lanes.SummaryLane().Cells();
    // Ten builds of 2000 groups add up without a Refresh, and the changing channel count between 4
    // and 8 does not affect the summary.
    EXPECT_EQ(summary.size(), 20000u);
    EXPECT_TRUE(std::is_sorted(summary.begin(), summary.end(),
                               [](const ColorCell& a, const ColorCell& b) { return a.start < b.start; }));
}

TEST(LaneSourceTest, AGroupKeepsItsSecondOfDayLengthAlarmAndChannels) {
    // The milliseconds are dropped, so 23:59:58.999 gives 86398. Channels become bits: 15 and 2
    // are set, the repeated 2 changes nothing, and -1 and 16 lie outside 0 to 15 and are ignored.
    // The length stays in milliseconds even though it runs past midnight.
    RecordFileEntry entry = LaneGroup({2031, 1, 2, 4, 23, 59, 58, 999}, 4'500, true, {15, -1, 16, 2, 2});
    const LaneSource source = MakeLaneSource(entry.group);
    EXPECT_EQ(source.startSecond, 86398);
    EXPECT_EQ(source.durationMs, 4'500u);
    EXPECT_TRUE(source.alarm);
    EXPECT_EQ(source.channels, (1u << 15) | (1u << 2));
}

}  // namespace
