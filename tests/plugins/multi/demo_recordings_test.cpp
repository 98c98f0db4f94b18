// make_demo_recordings run as a program with short slots: its folder reads
// through the module as the player will read it.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugins/multi/multi_test_support.h"
#include "tests/support/test_time.h"

namespace multitest {
namespace {

using testsupport::MakeSystemTime;
using testsupport::SystemTimeText;

// Runs the generator program into a fresh folder and reads the result back through the module's
// search and reading exports. The first test follows the player's path: days, then the slots of a
// day, then the frames of a slot's first file, and lastly the day's event log. The callbacks copy
// what they need into vectors passed through the user pointer, Slot holding what is kept of one
// file group. The second test runs the generator twice and compares two recordings frame by frame.
struct Slot {
    int count;
    std::string start;
    uint32_t alarmFlag;
    std::string firstPath;
};

// Error output is merged into the captured text so that a failing run shows its message in the
// test result. The status check is an EXPECT, so the folder is returned even then and the caller's
// own checks fail next.
std::string MakeDemo(const std::string& name) {
    const std::string folder = FreshFolder(name);
    int status = 0;
    const std::string output = RunCommand(std::string(CORVANE_BIN_DIR) + "/make_demo_recordings '" + folder +
                                              "' --slot-seconds 3 2>&1",
                                          &status);
    EXPECT_EQ(status, 0) << output;
    return folder;
}

double MetresBetween(const ZIDERO_GPS_INFO& a, const ZIDERO_GPS_INFO& b) {
    const double north = (b.latitude - a.latitude) * 111320.0;
    const double east = (b.longitude - a.longitude) * 111320.0 * std::cos(a.latitude * M_PI / 180.0);
    return std::hypot(north, east);
}

TEST(DemoRecordingsTest, TheDemoFolderReadsAsSlotsWithTrackAndLogs) {
    const std::string folder = MakeDemo("demo");
    std::vector<std::string> days;
    Module().ZIDERO_SearchDay(folder.c_str(), &days, [](const ZIDERO_DAY_INFO* day, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(day->path);
    });
    // Fatal, because days[0] is used from here on. The path comes back with a trailing slash.
    ASSERT_EQ(days, std::vector<std::string>{folder + "2016-03-05/"});

    std::vector<Slot> slots;
    EXPECT_EQ(Module().ZIDERO_SearchFile(days[0].c_str(), &slots,
                                         [](const ZIDERO_FILE_GROUP* group, void* user) {
                                             static_cast<std::vector<Slot>*>(user)->push_back(
                                                 {static_cast<int>(group->count), SystemTimeText(group->start),
                                                  group->alarmFlag, group->paths[0]});
                                         }),
              0);
    ASSERT_EQ(slots.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slots[i].count, 4);
        // With slots of 3 seconds the starts are 10:00:00, 10:00:03 and 10:00:06, and only the
        // middle slot carries the alarm flag.
        EXPECT_EQ(slots[i].start, SystemTimeText(MakeSystemTime(2016, 3, 5, 10, 0, 3 * i)));
        EXPECT_EQ(slots[i].alarmFlag, i == 1 ? 1u : 0u);
    }

    OpenedFile file(slots[0].firstPath);
    ASSERT_EQ(file.Result(), 0);
    std::vector<ExtInfoBlocks> track;
    for (const FrameCopy& frame : file.ReadAll()) {
        if (frame.type != ZIDERO_FRAME_INFO) continue;
        ExtInfoBlocks blocks;
        ASSERT_TRUE(FindExtInfoBlocks(frame.bytes.data(), frame.bytes.size(), blocks));
        track.push_back(blocks);
    }
    // A slot of 3 seconds holds one record per second, so front and back lie two seconds apart.
    // front() and back() also need a track that is not empty.
    ASSERT_EQ(track.size(), 3u);
    EXPECT_EQ(track.front().gps.valid, 1u);
    EXPECT_EQ(track.back().gps.valid, 1u);
    // Two seconds at 30 km/h along the loop.
    EXPECT_NEAR(MetresBetween(track.front().gps, track.back().gps), 2 * 30 / 3.6, 0.5);
    // Speed is held in hundredths of km/h, so 3000 is the same 30 km/h.
    EXPECT_EQ(track.back().gps.speed, 3000);

    std::vector<uint32_t> codes;
    Module().ZIDERO_SearchEvent(days[0].c_str(), &codes, [](const ZIDERO_EVENT_INFO* event, void* user) {
        static_cast<std::vector<uint32_t>*>(user)->push_back(event->code);
    });
    // The comparison covers the order as well as the set of codes.
    EXPECT_EQ(codes, (std::vector<uint32_t>{1001, 1003, 1101, 2101, 2105}));

    int status = 0;
    // At this level ffprobe prints errors only, and they are merged into the output, so empty text
    // means it found nothing to report.
    EXPECT_EQ(RunCommand("ffprobe -v error '" + slots[1].firstPath + "' 2>&1", &status), "");
    EXPECT_EQ(status, 0);
}

TEST(DemoRecordingsTest, TheSameOptionsGiveTheSameRecordings) {
    // Each run gets a folder of its own, so the second cannot pick up files left by the first.
    const std::string first = MakeDemo("demo_a") + "2016-03-05/";
    const std::string second = MakeDemo("demo_b") + "2016-03-05/";
    // One file from the first slot and one from the alarm slot. Comparing times as well as bytes
    // would catch a generator that took its start from the clock.
    for (const char* name : {"H20160305-100000P1N110.264", "H20160305-100003P1A410.264"}) {
        SCOPED_TRACE(name);
        OpenedFile a(first + name);
        OpenedFile b(second + name);
        ASSERT_EQ(a.Result(), 0);
        ASSERT_EQ(b.Result(), 0);
        const std::vector<FrameCopy> framesA = a.ReadAll();
        const std::vector<FrameCopy> framesB = b.ReadAll();
        ASSERT_EQ(framesA.size(), framesB.size());
        for (size_t i = 0; i < framesA.size(); ++i) {
            EXPECT_EQ(framesA[i].pts, framesB[i].pts);
            EXPECT_EQ(framesA[i].bytes, framesB[i].bytes);
        }
    }
}

}  // namespace
}  // namespace multitest
