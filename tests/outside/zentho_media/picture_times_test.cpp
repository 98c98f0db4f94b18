#include "outside/zentho/read/picture_times.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

using zentho::MediaFrame;

constexpr int64_t kIntervalUs = 40'000;
constexpr uint64_t kLastUs = 1'000'000;  // the last picture handed out
constexpr uint64_t kHourLater = uint64_t{1} << 32;  // one flipped bit: 4295 s
constexpr uint64_t kFarEarlier = uint64_t{1} << 30;  // 1074 s

std::vector<uint64_t> EveryMs(int count, int stepMs, int jitterMs = 0) {
    std::vector<uint64_t> times;
    for (int i = 0; i < count; ++i)
        times.push_back(5'000'000 + static_cast<uint64_t>(i * stepMs + (i % 2 == 0 ? jitterMs : -jitterMs)) * 1000);
    return times;
}

TEST(PictureTimes, TheHeadersRateStandsOnlyWhereACameraCouldRecordItAndTheTimesAgree) {
    struct Case {
        const char* what;
        double told;
        std::vector<uint64_t> times;
        double expected;
    };
    const Case cases[] = {
        {"told and borne out", 25, EveryMs(9, 40), 25},
        {"told, with jitter", 30, EveryMs(9, 33, 3), 30},
        {"one flipped bit: 25 read as 2,097,177", 2'097'177, EveryMs(9, 40), 25},
        {"below one a second", 0.5, EveryMs(9, 100), 10},
        {"contradicted by the times", 25, EveryMs(9, 80), 12.5},
        {"told, no times to check", 25, {}, 25},
        {"not told", 0, EveryMs(9, 40), 25},
        {"not told, no times", 0, {5'000'000}, zentho::kDefaultFrameRate},
        {"nothing believable", 1000, EveryMs(9, 1), zentho::kDefaultFrameRate},
        {"pictures stored out of display order", 0, {0, 120'000, 40'000, 80'000, 240'000, 160'000, 200'000}, 25},
        {"one stray time among them", 25, {0, 40'000, 80'000, kHourLater, 160'000, 200'000, 240'000}, 25},
        {"one flipped low bit: 25 read as 24, steady times", 24, EveryMs(9, 40), 25},
        {"one flipped low bit: 25 read as 29, steady times", 29, EveryMs(9, 40), 25},
        {"told, millisecond times", 30, {0, 33'000, 67'000, 100'000, 133'000, 167'000, 200'000}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(zentho::TrustedFrameRate(c.told, zentho::FrameRateOfTimes(c.times), zentho::SteadyTimes(c.times)),
                    c.expected, 1e-9);
    }
}

struct Read {
    MediaFrame::Kind kind;
    uint64_t pts;
};

std::deque<MediaFrame> FramesOf(const std::vector<Read>& reads) {
    std::deque<MediaFrame> frames;
    for (const Read& read : reads) {
        MediaFrame frame;
        frame.kind = read.kind;
        frame.pts = read.pts;
        if (read.kind != MediaFrame::Kind::Info) {
            frame.packet = zentho::NewPacket();
            frame.packet->pts = frame.packet->dts = static_cast<int64_t>(read.pts);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

TEST(PictureTimes, AStrayPictureTakesItsNeighboursPaceAndARealGapStands) {
    constexpr auto V = MediaFrame::Kind::Video;
    constexpr auto A = MediaFrame::Kind::Audio;
    constexpr auto I = MediaFrame::Kind::Info;
    struct Case {
        const char* what;
        std::vector<Read> read;  // from the stray picture on
        bool ended;
        bool brought;
        std::vector<uint64_t> expected;  // the times after
    };
    const Case cases[] = {
        {"an hour later, the next in line",
         {{V, kLastUs + 40'000 + kHourLater}, {V, kLastUs + 80'000}, {V, kLastUs + 120'000}},
         false,
         true,
         {kLastUs + 40'000, kLastUs + 80'000, kLastUs + 120'000}},
        {"far earlier, the next in line",
         {{V, kLastUs + 40'000 - kFarEarlier}, {V, kLastUs + 80'000}},
         false,
         true,
         {kLastUs + 40'000, kLastUs + 80'000}},
        {"two strays in a row share the distance",
         {{V, kLastUs + kHourLater}, {V, 7}, {V, kLastUs + 120'000}},
         false,
         true,
         {kLastUs + 40'000, kLastUs + 80'000, kLastUs + 120'000}},
        {"frames stamped with the stray's time go with it; others keep theirs",
         {{V, kLastUs + kHourLater}, {I, kLastUs + kHourLater}, {A, kLastUs + kHourLater}, {A, kLastUs + 50'000},
          {V, kLastUs + 80'000}, {A, kLastUs + kHourLater}},
         false,
         true,
         {kLastUs + 40'000, kLastUs + 40'000, kLastUs + 40'000, kLastUs + 50'000, kLastUs + 80'000,
          kLastUs + kHourLater}},
        {"the file's last picture strays",
         {{V, kLastUs + kHourLater}, {A, kLastUs + 20'000}},
         true,
         true,
         {kLastUs + 40'000, kLastUs + 20'000}},
        {"a real gap: the pictures after keep the new line",
         {{V, kLastUs + 5'000'000}, {V, kLastUs + 5'040'000}, {V, kLastUs + 5'080'000}},
         false,
         false,
         {kLastUs + 5'000'000, kLastUs + 5'040'000, kLastUs + 5'080'000}},
        {"nothing after it read yet", {{V, kLastUs + kHourLater}}, false, false, {kLastUs + kHourLater}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::deque<MediaFrame> frames = FramesOf(c.read);
        EXPECT_EQ(zentho::BringIntoLine(frames, kLastUs, kIntervalUs, c.ended), c.brought);
        std::vector<uint64_t> times;
        for (const MediaFrame& frame : frames) {
            times.push_back(frame.pts);
            if (frame.packet) EXPECT_EQ(frame.packet->pts, static_cast<int64_t>(frame.pts));
        }
        EXPECT_EQ(times, c.expected);
    }
}

TEST(PictureTimes, FarIsMoreThanAKeptGapAndThreeIntervals) {
    struct Case {
        int64_t offPaceUs;
        int64_t intervalUs;
        bool far;
    };
    const Case cases[] = {
        {300'000, 40'000, false}, {300'001, 40'000, true},   {-300'001, 40'000, true},
        {2'999'999, 1'000'000, false}, {3'000'001, 1'000'000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offPaceUs);
        const uint64_t pts = kLastUs + static_cast<uint64_t>(2 * c.intervalUs + c.offPaceUs);
        EXPECT_EQ(zentho::FarOutOfLine(pts, kLastUs, 2, c.intervalUs), c.far);
    }
}

}  // namespace
