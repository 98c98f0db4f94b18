/*
 * Checks how damaged picture times are repaired and how a frame rate is chosen, using made-up
 * stamps in microseconds and no recording. PaceRate weighs a told rate against the stamps.
 * BringIntoLine corrects strays at the head of a queue of frames already read, going by the last
 * picture handed out, and FarOutOfLine is tested for the limit of what counts as far. PlaceAll and
 * PlacedSpanOf work on the stamps of a whole file at once.
 */
#include "outside/zentho/read/picture_times.h"

#include "foundation/picture_timeline/picture_timeline.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using zentho::MediaFrame;

// The regular step at 25 pictures a second; a picture in line lies a multiple of it after kLastUs.
constexpr int64_t kIntervalUs = 40'000;
constexpr uint64_t kLastUs = 1'000'000;  // the last picture handed out
constexpr uint64_t kHourLater = uint64_t{1} << 32;  // one flipped bit: 4295 s
// Larger than the times it is taken from, so the subtraction wraps and the stamp lands near the
// top of uint64_t.
constexpr uint64_t kFarEarlier = uint64_t{1} << 30;  // 1074 s

// Even pictures come late by the jitter and odd ones early: 33 ms with 3 ms of jitter gives
// offsets of 3, 30 and 69 ms, steps of 27 and 39.
std::vector<uint64_t> EveryMs(int count, int stepMs, int jitterMs = 0) {
    std::vector<uint64_t> times;
    for (int i = 0; i < count; ++i)
        times.push_back(5'000'000 + static_cast<uint64_t>(i * stepMs + (i % 2 == 0 ? jitterMs : -jitterMs)) * 1000);
    return times;
}

TEST(PictureTimes, TheHeadersRateStandsOnlyWhereACameraCouldRecordItAndTheTimesAgree) {
    struct Case {
        const char* what;
        // 0 stands for a file that tells no rate.
        double told;
        std::vector<uint64_t> times;
        double expected;
    };
    // Steps of 80 ms show 12.5 a second and overrule a told 25. Steady steps of 40 ms overrule
    // even a close 24, yet a told 30 stands over steps of 33 and 34 ms, which are 33.3 ms rounded
    // to whole milliseconds. Steps of 1 ms would mean 1000 a second, which is not believed even
    // when told, so the default applies.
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
        // The tolerance covers only floating-point error. Steps of 33 ms alone would give 30.3, so
        // this also shows that the told 30 itself is returned.
        EXPECT_NEAR(picturetimeline::PaceRate(c.told, c.times), c.expected, 1e-9);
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
        // Information frames stay without a packet, so the code under test has to cope with a null
        // one.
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
        // True when no more frames will come. A lone stray picture is then moved to one interval
        // after kLastUs; otherwise it stays as it is until a later picture can settle the matter.
        bool ended;
        // The return value: whether times were changed.
        bool brought;
        std::vector<uint64_t> expected;  // the times after
    };
    // Two strays between 1000000 and a good picture at 1120000 split the distance in three and get
    // 1040000 and 1080000. A jump of 5 s stands, because the pictures after it go on in steps of
    // 40 ms from the new time. Sound and information frames move only if they bear the stray's
    // exact stamp and come before the next good picture; the same stamp after that picture is
    // kept.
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
            // The time is held both in the frame and in its packet, so a correction has to reach
            // both.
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
    // The larger limit counts. At 40 ms, three intervals are only 120000, so 300000 is still near
    // and 300001 is far; at one second the three intervals rule, and 2999999 is still near. Early
    // and late are treated alike.
    const Case cases[] = {
        {300'000, 40'000, false}, {300'001, 40'000, true},   {-300'001, 40'000, true},
        {2'999'999, 1'000'000, false}, {3'000'001, 1'000'000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offPaceUs);
        // The picture is two steps after the last one, so its place is kLastUs + 2 * intervalUs.
        // An offset of -300001 at 40 ms gives 1000000 + 80000 - 300001 = 779999; the negative sum
        // wraps in the cast and wraps back in the addition.
        const uint64_t pts = kLastUs + static_cast<uint64_t>(2 * c.intervalUs + c.offPaceUs);
        EXPECT_EQ(zentho::FarOutOfLine(pts, kLastUs, 2, c.intervalUs), c.far);
    }
}

}  // namespace

namespace {

// The time line of 260 pictures at 25 a second, picture i due at 5 s +
// i × 40 ms, stamped by `stamp` (of i and its due time).
std::vector<uint64_t> StampedTimes(const std::function<uint64_t(int, uint64_t)>& stamp) {
    std::vector<uint64_t> times;
    // The last picture, number 259, is due at 5000000 + 259 * 40000 = 15360000.
    for (int i = 0; i < 260; ++i) times.push_back(stamp(i, 5'000'000 + static_cast<uint64_t>(i) * 40'000));
    return times;
}

// Shifts the pictures from `from` up to, but not including, from + count. The values are captured
// by copy because the returned function outlives this call, and a negative offset works through
// unsigned wrap-around.
std::function<uint64_t(int, uint64_t)> RunOff(int from, int count, int64_t offsetUs) {
    return [=](int i, uint64_t due) {
        return i >= from && i < from + count ? due + static_cast<uint64_t>(offsetUs) : due;
    };
}

}  // namespace

TEST(PictureTimes, TheTimeLinePlacesEveryPictureAtItsPlaceWhateverItsStamp) {
    constexpr int64_t kHourUs = 3'600'000'000;
    // The undamaged time line, which the damaged ones in `cases` have to be brought back to.
    const std::vector<uint64_t> due = StampedTimes([](int, uint64_t time) { return time; });
    struct Case {
        const char* what;
        std::function<uint64_t(int, uint64_t)> stamp;
    };
    const Case cases[] = {
        {"a run of 9 an hour late", RunOff(40, 9, kHourUs)},
        {"a run of 20 an hour late", RunOff(40, 20, kHourUs)},
        {"a run of 20 1.5 s early", RunOff(80, 20, -1'500'000)},
        {"a run of 150 an hour late", RunOff(40, 150, kHourUs)},
        {"a run of 20 each by its own offset",
         [](int i, uint64_t time) {
             // Neighbours are thrown far apart: picture 40 goes 3881 s later and picture 42 goes
             // 4075 s earlier, which wraps below zero. The LL keeps the product in 64 bits, since
             // 40 * 97000000 no longer fits an int.
             return i >= 40 && i < 60 ? time + static_cast<uint64_t>((i % 3 == 0 ? -1 : 1) * (1'000'000 + i * 97'000'000LL))
                                      : time;
         }},
        {"the first an hour late", RunOff(0, 1, kHourUs)},
        {"the last an hour late", RunOff(259, 1, kHourUs)},
        {"the last five an hour late", RunOff(255, 5, kHourUs)},
        {"picture 200, a key picture, stamped 4.0 s", [](int i, uint64_t time) { return i == 200 ? 9'000'000 : time; }},
        {"every even picture a second late",
         [](int i, uint64_t time) { return i % 2 == 0 ? time + 1'000'000 : time; }},
        {"running backwards", [](int i, uint64_t) { return 5'000'000 + static_cast<uint64_t>(259 - i) * 40'000; }},
        {"all the same", [](int, uint64_t) { return uint64_t{5'000'000}; }},
        {"random within an hour",
         [](int i, uint64_t) { return i == 0 ? 5'000'000 : 5'000'000 + (uint64_t{2654435761u} * i) % 3'600'000'000u; }},
    };
    // Times with no usable order are placed from the first picture's own.
    const auto fromFirst = [](std::vector<uint64_t> times) {
        // Only distances from the first picture are compared, so a time line shifted as a whole
        // still passes.
        const uint64_t first = times.front();
        for (uint64_t& time : times) time -= first;
        return times;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fromFirst(picturetimeline::PlaceAll(StampedTimes(c.stamp), kIntervalUs)), fromFirst(due));
        const auto span =
            picturetimeline::PlacedSpanOf(StampedTimes(c.stamp), StampedTimes(c.stamp), kIntervalUs, 260);
        ASSERT_TRUE(span);
        // The span runs from the first picture to the last, 259 steps for 260 pictures or 10.36 s,
        // without the time the last one is on show.
        EXPECT_EQ(span->DurationUs(), 259u * 40'000);
    }

    // What is no damage stays as stamped.
    const Case kept[] = {
        {"a real gap of 5 s", [](int i, uint64_t time) { return i >= 100 ? time + 5'000'000 : time; }},
        {"a clock set back 2 s", [](int i, uint64_t time) { return i >= 100 ? time - 2'000'000 : time; }},
        {"pictures stored out of display order",
         [](int i, uint64_t) { return 5'000'000 + static_cast<uint64_t>((i / 4) * 4 + (i % 4 == 0 ? 0 : i % 4 == 1 ? 3 : i % 4 - 1)) * 40'000; }},
    };
    // Absolute times are compared here, without fromFirst, so even a common shift would fail. The
    // reordered case stores each group of four as 0, 3, 1, 2, and its backward steps must not be
    // taken for damage.
    for (const Case& c : kept) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(picturetimeline::PlaceAll(StampedTimes(c.stamp), kIntervalUs), StampedTimes(c.stamp));
    }
}

TEST(PictureTimes, TheToldRateStandsWhereStraysMakeTheTimesShowAnother) {
    std::vector<uint64_t> evenLate;
    std::vector<uint64_t> halfRate;
    for (int i = 0; i < 25; ++i) {
        // One second is 25 steps, so the even pictures land on steps 25, 27 up to 49 and the odd
        // ones stay on 1, 3 up to 23. Sorted, these times are 80 ms apart just like halfRate, and
        // only the storage order tells the two lists apart.
        evenLate.push_back(5'000'000 + static_cast<uint64_t>(i) * 40'000 + (i % 2 == 0 ? 1'000'000 : 0));
        halfRate.push_back(5'000'000 + static_cast<uint64_t>(i) * 80'000);
    }
    EXPECT_EQ(picturetimeline::PaceRate(25, evenLate), 25);
    // The stamps alone must lead to 25 as well, so the result above does not rest on the told
    // rate.
    EXPECT_EQ(picturetimeline::PaceRate(0, evenLate), 25);
    // Here the pictures really are 80 ms apart, so 12.5 wins whether the told rate is twice that,
    // missing or unrelated.
    EXPECT_EQ(picturetimeline::PaceRate(25, halfRate), 12.5);
    EXPECT_EQ(picturetimeline::PaceRate(0, halfRate), 12.5);
    EXPECT_EQ(picturetimeline::PaceRate(30, halfRate), 12.5);
    // Identical stamps contain no step to measure and no rate is told, which leaves the default.
    EXPECT_EQ(picturetimeline::PaceRate(0, std::vector<uint64_t>(25, 7)), picturetimeline::kDefaultFrameRate);
}
