/*
 * Searches recordings for the first valid position fix and compares it with the fix computed from
 * the expected picture's number. The start time and the frame limit vary independently, since a
 * seek may land before the requested time and the frames read on the way still count. Result 0
 * means a fix was found, 1 that none was.
 */
#include "outside/zentho/play/first_gps_fix.h"

#include <gtest/gtest.h>

#include "tests/outside/zentho_media/media_test_support.h"

namespace {

// Information frames after every 5th picture; fixes valid from picture 10.
TEST(FirstGpsFix, FirstValidFixFromTheStart) {
    const mediatest::RecordingOptions options{.count = 60, .infoEvery = 5, .gpsValidFrom = 10};
    const std::string path = mediatest::WriteRecording("gps", options);
    const struct {
        uint64_t startPts;
        // The limit counts pictures and information frames alike, so the fix after picture 10 is
        // frame 14 of the file.
        int maxFrames;
        // The last information frame follows picture 55, so a start at picture 59 finds nothing,
        // while a start at 12 passes over the fix of 10 and takes 15.
        int expectedNumber;  // -1: none found
    } cases[] = {
        {0, 500, 10},
        {options.firstPts, 500, 10},
        {mediatest::PtsOf(options, 12), 500, 15},  // the seek lands on picture 0; earlier fixes do not count
        {mediatest::PtsOf(options, 30), 500, 30},
        {options.firstPts, 13, -1},  // 11 pictures and 2 information frames come first
        {options.firstPts, 14, 10},
        {mediatest::PtsOf(options, 59), 500, -1},
        {options.firstPts, 0, -1},
    };
    for (const auto& c : cases) {
        ZIDERO_GPS_INFO fix{};
        const int result =
            zentho::ReadFirstGpsFix(mediatest::Module(), path, 0, nullptr, 0, c.startPts, c.maxFrames, fix);
        EXPECT_EQ(result, c.expectedNumber < 0 ? 1 : 0) << c.startPts << " " << c.maxFrames;
        if (c.expectedNumber < 0) continue;
        // Headings differ from picture to picture, 1000 for 10 and 1500 for 15, so an equal
        // heading shows which information frame was taken.
        const ZIDERO_GPS_INFO expected = mediatest::FixOf(c.expectedNumber, true);
        EXPECT_EQ(fix.valid, 1u);
        EXPECT_EQ(fix.heading, expected.heading) << c.startPts;
        EXPECT_DOUBLE_EQ(fix.latitude, expected.latitude);
        EXPECT_DOUBLE_EQ(fix.longitude, expected.longitude);
    }
}

TEST(FirstGpsFix, RecordShorterThanItsBlocksIsPassedOver) {
    // The cut record is the one that would hold the first valid fix, so the search has to go on to
    // picture 15 instead of giving up.
    const std::string path =
        mediatest::WriteRecording("gps_cut", {.count = 30, .infoEvery = 5, .gpsValidFrom = 10, .cutInfoAt = 10});
    ZIDERO_GPS_INFO fix{};
    ASSERT_EQ(zentho::ReadFirstGpsFix(mediatest::Module(), path, 0, nullptr, 0, 0, 500, fix), 0);
    EXPECT_EQ(fix.heading, mediatest::FixOf(15, true).heading);
}

TEST(FirstGpsFix, NothingFromFilesWithoutFixes) {
    const std::string plain = mediatest::WriteRecording("gps_none", {.count = 20});
    // Information frames are present here, but validity would begin at picture 99 and the file
    // ends at 19.
    const std::string invalid =
        mediatest::WriteRecording("gps_invalid", {.count = 20, .infoEvery = 5, .gpsValidFrom = 99});
    // With gpsValidFrom left at 0 the fixes inside are valid; only the key keeps them from being
    // found.
    const std::string locked =
        mediatest::WriteRecording("gps_locked", {.count = 20, .infoEvery = 5, .key = "secret"});
    for (const std::string& path : {plain, invalid, locked}) {
        ZIDERO_GPS_INFO fix{};
        EXPECT_EQ(zentho::ReadFirstGpsFix(mediatest::Module(), path, 0, nullptr, 0, 0, 500, fix), 1) << path;
    }
}

}  // namespace
