// The picture calls of a playback handle, read back from presented pictures
// and snapshots: zoom rectangle, colour, mirror, texts on the picture, and
// that a paused handle shows each change at once on the channels it touches.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/test_home.h"

namespace playbacktest {
namespace {

// The bit-reversed 16-bit number: how a mirrored picture reads.
int Reversed(int number) {
    // Bit n moves to bit 15 - n: 5 has bits 0 and 2 set and becomes 32768 + 8192 = 40960. Bits
    // above 15 are dropped.
    int reversed = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (number & (1 << bit)) reversed |= 1 << (15 - bit);
    return reversed;
}

// The leftmost cell of the number pattern, black for every number below 2^15.
QPoint BlackCell(const QImage& image) { return QPoint(image.width() / 32, image.height() / 16); }

// Mean absolute difference per colour component, from 0 to 255. Both images are brought to one
// pixel format first, so that differing formats alone don't count. Images of different sizes give
// 255, the largest value, which fails the "less than" checks below.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    if (left.size() != right.size()) return 255;
    double sum = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * left.width() * left.height());
}

// The bounding box of the pixels near `colour`; empty when there are none.
QRect InkOf(const QImage& image, QRgb colour) {
    // A default QRect is null, and uniting it with the first matching pixel gives just that pixel.
    // The distance is the sum over the three components and must stay below 60, so a pixel off by
    // 20 in each is already left out.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                    std::abs(qBlue(p) - qBlue(colour)) <
                60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

class PictureCallsTest : public PlaybackTest {
protected:
    // Plays until every channel of the default group shows pictures, then pauses.
    void PlayAndPause(int handle) {
        // A failed ASSERT here leaves this helper but not the calling test, which then goes on
        // with its own checks. The twelve steps of 200 ms end at 2400 ms, where the pause holds
        // the picture still for comparisons.
        ASSERT_EQ(AVPLAY_Play(handle), 0);
        Settle();
        AdvanceInSteps(2400, 200);
        ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
        Settle();
    }
    // The same file is overwritten by each call, which works because the picture is loaded into
    // memory before returning. A failed capture is reported with EXPECT, since ASSERT can't be
    // used in a function that returns a value.
    QImage Snapshot(int handle, int channel) {
        const std::string path = testsupport::HomeRoot() + "/picture_calls_shot.bmp";
        EXPECT_EQ(AVPLAY_CaptureBMP(handle, channel, path.c_str()), 0);
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }
    // The counts run on from the sink's last reset, so a caller takes them before and after a call
    // and subtracts.
    std::vector<int> PresentCounts(int count) {
        std::vector<int> counts;
        for (int i = 0; i < count; ++i) counts.push_back(Sink(i).PresentCount());
        return counts;
    }
};

TEST_F(PictureCallsTest, ZoomRectangleShowsItsRegionScaledAndSnapshotsIgnoreIt) {
    const int handle = Open();
    PlayAndPause(handle);
    // The snapshot has the source size and serves as the reference for regions; the sink's picture
    // has the sink's size and serves as the reference for the unzoomed view.
    const QImage whole = Snapshot(handle, 0);
    ASSERT_EQ(whole.size(), QSize(352, 288));
    const QImage plain = Sink(0).LastImage();
    const QSize sinkSize = plain.size();
    // Builds the expected view: cuts the region out of a source-size picture and stretches it to
    // the sink, ignoring the aspect ratio.
    const auto scaledRegion = [&](const QImage& source, QRect region) {
        return source.copy(region).scaled(sinkSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };

    struct Case {
        const char* what;
        RECT rect;
        int status;
        QRect shown;  // the source region the sink shows
    };
    // The order matters: the two refused rectangles expect the view that the third case left
    // behind. In the second, 99, 51, 281, 203 widens to 98, 50, 282, 204, which is 184 by 154. In
    // the third, the edges 500 and 400 are cut to 352 and 288, which leaves 176 by 144.
    const Case cases[] = {
        {"inside", {0, 0, 176, 144}, 0, QRect(0, 0, 176, 144)},
        {"odd edges widen to even", {99, 51, 281, 203}, 0, QRect(98, 50, 184, 154)},
        {"across the right and bottom edges", {176, 144, 500, 400}, 0, QRect(176, 144, 176, 144)},
        {"outside: refused, view unchanged", {400, 10, 500, 100}, 1, QRect(176, 144, 176, 144)},
        {"empty: refused, view unchanged", {50, 50, 50, 90}, 1, QRect(176, 144, 176, 144)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AVPLAY_SetPlayRect(handle, 0, &c.rect), c.status);
        Settle();
        const QImage shown = Sink(0).LastImage();
        // Qt scales the expected picture, so the check allows a small mean difference instead of
        // asking for equal pixels.
        EXPECT_LT(MeanDifference(shown, scaledRegion(whole, c.shown)), 6.0);
        // Snapshots show the whole picture whatever the view shows.
        EXPECT_TRUE(Snapshot(handle, 0) == whole);
    }
    // A null rectangle brings back the whole view. Nothing is rescaled by the test here, so the
    // pixels must be identical to the first picture.
    EXPECT_EQ(AVPLAY_SetPlayRect(handle, 0, nullptr), 0);
    Settle();
    EXPECT_TRUE(Sink(0).LastImage() == plain);

    // On a mirrored channel the rectangle is taken as seen: its zoom shows
    // the part of the mirrored picture that was framed.
    ASSERT_EQ(AVPLAY_SetMirrorMode(handle, 0, 1), 0);
    // The left half of the 352 wide picture as the viewer sees it, which is the right half of the
    // unmirrored source. The two checks below tell these readings apart: the view must match the
    // mirrored half and differ from the unmirrored one.
    const RECT seenLeft{0, 0, 176, 288};
    ASSERT_EQ(AVPLAY_SetPlayRect(handle, 0, &seenLeft), 0);
    Settle();
    const QImage mirroredWhole = Snapshot(handle, 0);
    EXPECT_TRUE(mirroredWhole == whole.mirrored(true, false));
    EXPECT_LT(MeanDifference(Sink(0).LastImage(), scaledRegion(mirroredWhole, QRect(0, 0, 176, 288))), 6.0);
    EXPECT_GT(MeanDifference(Sink(0).LastImage(), scaledRegion(whole, QRect(0, 0, 176, 288))), 6.0);

    // Positions without a playing channel.
    EXPECT_EQ(AVPLAY_SetPlayRect(handle, 4, nullptr), 1);
    // Here -1 is refused, unlike in AVPLAY_ShowOSDText, where it addresses all the playing
    // channels.
    EXPECT_EQ(AVPLAY_SetPlayRect(handle, -1, nullptr), 1);
}

TEST_F(PictureCallsTest, ColourLiftsFlaggedChannelsOnlyAndAllZeroRestoresThem) {
    GroupOptions nine;
    // Nine channels are one more than the eight flags, so position 8 has no flag of its own and
    // must stay as it was.
    nine.count = 9;
    const PlaybackGroup& group = CachedGroup(nine);
    const int handle = Open(group);
    PlayAndPause(handle);
    std::vector<QImage> plain;
    for (int i = 0; i < group.count; ++i) plain.push_back(Sink(i).LastImage());
    const QImage plainShot = Snapshot(handle, 0);

    const int flags[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    ASSERT_EQ(AVPLAY_SetVideoSHParam(flags, handle, 0, 0, 100, 0), 0);
    Settle();
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        const QImage lifted = Sink(i).LastImage();
        const QPoint cell = BlackCell(lifted);
        // The black cell leaves room to get brighter, so the lift isn't cut off at white. Red and
        // blue must both rise by 52 to 64, and the number must still be readable afterwards.
        EXPECT_NEAR(qRed(lifted.pixel(cell)) - qRed(plain[i].pixel(cell)), 58, 6);
        EXPECT_NEAR(qBlue(lifted.pixel(cell)) - qBlue(plain[i].pixel(cell)), 58, 6);
        EXPECT_EQ(ReadFrameNumber(lifted), ReadFrameNumber(plain[i]));
    }
    for (int i : {1, 3, 8}) EXPECT_TRUE(Sink(i).LastImage() == plain[i]) << "position " << i;
    // Snapshots carry the colour change, unlike the zoom rectangle.
    const QImage liftedShot = Snapshot(handle, 0);
    const QPoint shotCell = BlackCell(liftedShot);
    EXPECT_NEAR(qGreen(liftedShot.pixel(shotCell)) - qGreen(plainShot.pixel(shotCell)), 58, 6);

    // Out-of-range values are clamped; all four 0 gives back the plain pictures.
    ASSERT_EQ(AVPLAY_SetVideoSHParam(flags, handle, 999, 999, 999, 999), 0);
    // Sent without settling in between, so the zeros must undo the clamped extremes completely,
    // whether or not a picture was made with them.
    ASSERT_EQ(AVPLAY_SetVideoSHParam(flags, handle, 0, 0, 0, 0), 0);
    Settle();
    for (int i = 0; i < group.count; ++i) EXPECT_TRUE(Sink(i).LastImage() == plain[i]) << "position " << i;
    EXPECT_TRUE(Snapshot(handle, 0) == plainShot);
    EXPECT_EQ(AVPLAY_SetVideoSHParam(nullptr, handle, 0, 0, 100, 0), 1);
}

// Shared between the display callback, which writes the mirror flag it was given per channel, and
// the test, which reads it. Both sides take the lock.
struct DisplayCalls {
    std::mutex lock;
    std::array<int, 16> mirrored{};
};

void DrawMark(int channel, QPainter* painter, int, int height, int, int, int, int, int mirrored, void* context) {
    auto* calls = static_cast<DisplayCalls*>(context);
    {
        std::lock_guard<std::mutex> guard(calls->lock);
        calls->mirrored[static_cast<size_t>(channel)] = mirrored;
    }
    // Covers columns 2 to 7 and six rows from the middle down, close enough to the left edge to
    // show which way round the picture is.
    painter->fillRect(2, height / 2, 6, 6, QColor(255, 0, 0));
}

TEST_F(PictureCallsTest, MirrorReversesTheChannelAfterTheDisplayCallback) {
    DisplayCalls calls;
    const int handle = Open();
    ASSERT_EQ(AVPLAY_SetDisplayCallBack(handle, &calls, DrawMark), 0);
    PlayAndPause(handle);
    // Playback is paused, so the mirrored picture presented later must come from this same frame.
    const int shown = Sink(1).Numbers().back();

    ASSERT_EQ(AVPLAY_SetMirrorMode(handle, 1, 1), 0);
    Settle();
    const QImage mirrored = Sink(1).LastImage();
    EXPECT_EQ(ReadFrameNumber(mirrored), Reversed(shown));
    EXPECT_EQ(ReadFrameNumber(Sink(0).LastImage()), Sink(0).Numbers().back());
    {
        std::lock_guard<std::mutex> guard(calls.lock);
        EXPECT_EQ(calls.mirrored[1], 1);
        EXPECT_EQ(calls.mirrored[0], 0);
    }
    // The mark drawn near the left edge arrives near the right one.
    const int middle = mirrored.height() / 2 + 3;
    EXPECT_EQ(mirrored.pixel(mirrored.width() - 6, middle), qRgb(255, 0, 0));
    EXPECT_NE(mirrored.pixel(5, middle), qRgb(255, 0, 0));
    const QImage shot = Snapshot(handle, 1);
    EXPECT_EQ(ReadFrameNumber(shot), Reversed(shown));

    // Playing on stays mirrored; off restores.
    ASSERT_EQ(AVPLAY_Pause(handle, 0), 0);
    AdvanceInSteps(400, 40);
    // The expected number comes from the clock's own play time, so it names the frame due after
    // the ten steps.
    EXPECT_EQ(Sink(1).Numbers().back(), Reversed(Group().FrameAt(1, AVPLAY_GetPlayTime(handle))));
    ASSERT_EQ(AVPLAY_SetMirrorMode(handle, 1, 0), 0);
    Advance(40);
    EXPECT_EQ(Sink(1).Numbers().back(), Group().FrameAt(1, AVPLAY_GetPlayTime(handle)));
    EXPECT_EQ(AVPLAY_SetMirrorMode(handle, 7, 1), 1);
}

TEST_F(PictureCallsTest, TextsSitInTheirScaledBoxesWithTheirColours) {
    struct Text {
        int id;
        const char* text;
        int left, top, position;
        QRgb colour;
    };
    const Text texts[] = {
        {0, "DOOR IN", 10, 40, 0, qRgb(255, 255, 0)},
        {2, "DRIVER", 180, 120, 0, qRgb(0, 255, 255)},
        {6, "N 22.5 E 113.9", 70, 90, 1, qRgb(255, 0, 255)},
    };
    // QRgb holds red in the high colour byte and RGB() puts it in the lowest. Passing a QRgb
    // unconverted would swap red and blue.
    const auto colourRef = [](QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); };
    std::array<int, 2> inkHeights{};
    // The same texts are checked at 480 by 270 and 960 by 540, to show that places and letter
    // heights grow with the picture.
    for (int lines : {270, 540}) {
        SCOPED_TRACE(lines);
        for (int i = 0; i < 4; ++i) {
            Sink(i).Reset();
            Sink(i).SetTargetSize(QSize(lines * 16 / 9, lines));
        }
        const int handle = Open();
        PlayAndPause(handle);
        ASSERT_EQ(AVPLAY_SetMirrorMode(handle, 1, 1), 0);
        for (const Text& t : texts)
            ASSERT_EQ(AVPLAY_ShowOSDText(handle, -1, t.id, t.text, t.left, t.top, t.position, colourRef(t.colour)),
                      0);
        Settle();
        // Text places are given in source pixels of 352 by 288. At 270 lines the factors are about
        // 1.364 across and 0.9375 down, so the text at 10, 40 is expected near 13.6, 37.5.
        const double scaleX = (lines * 16 / 9) / 352.0;
        const double scale = lines / 288.0;
        for (int channel = 0; channel < 4; ++channel) {
            const QImage image = Sink(channel).LastImage();
            for (const Text& t : texts) {
                SCOPED_TRACE(testing::Message() << "channel " << channel << " id " << t.id);
                const QRect ink = InkOf(image, t.colour);
                ASSERT_FALSE(ink.isEmpty());
                // Unmirrored on the mirrored channel 1: at the same place.
                EXPECT_NEAR(ink.left(), t.left * scaleX, 4);
                // Position 0 measures down from the top edge, position 1 up from the bottom edge.
                // At 270 lines an offset of 90 puts the lower end of the ink near 270 - 84.4 =
                // 185.6, give or take 15.
                if (t.position == 0) EXPECT_NEAR(ink.top(), t.top * scale, lines / 18.0);
                else EXPECT_NEAR(ink.bottom(), lines - t.top * scale, lines / 18.0);
                EXPECT_LE(ink.height(), lines / 18 + 2);
                if (channel == 0 && t.id == 0) inkHeights[lines == 270 ? 0 : 1] = ink.height();
            }
        }
        // Snapshots carry the texts at source size.
        const QImage shot = Snapshot(handle, 0);
        // The snapshot is 352 by 288, so the text's coordinates apply without scaling.
        const QRect shotInk = InkOf(shot, texts[1].colour);
        EXPECT_NEAR(shotInk.left(), texts[1].left, 3);
        EXPECT_NEAR(shotInk.top(), texts[1].top, 288 / 18);
        // Closed before the next round so that its handle has the four sinks to itself.
        ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
    }
    EXPECT_NEAR(inkHeights[1], 2 * inkHeights[0], 3);
}

TEST_F(PictureCallsTest, TextsGoToOneOrEveryChannelAndBadTextsAreRefused) {
    const int handle = Open();
    PlayAndPause(handle);
    const QRgb yellow = qRgb(255, 255, 0);
    // Looks at the sink's latest picture, so call Settle() after a change before asking.
    const auto hasText = [&](int channel) { return !InkOf(Sink(channel).LastImage(), yellow).isEmpty(); };

    ASSERT_EQ(AVPLAY_ShowOSDText(handle, 3, 2, "ONLY THREE", 20, 20, 0, RGB(255, 255, 0)), 0);
    Settle();
    EXPECT_EQ((std::vector<bool>{hasText(0), hasText(1), hasText(2), hasText(3)}),
              (std::vector<bool>{false, false, false, true}));
    ASSERT_EQ(AVPLAY_ShowOSDText(handle, -1, 2, "", 0, 0, 0, 0), 0);
    Settle();
    EXPECT_FALSE(hasText(3)) << "an empty text removes the overlay";

    // Both strings must outlive the case table, which keeps just their c_str() pointers. They sit
    // on either side of the limit: 259 bytes pass, 260 are refused.
    const std::string longest(259, 'A');
    const std::string tooLong(260, 'A');
    struct Case {
        const char* what;
        int channel;
        int id;
        const char* text;
        int position;
        int status;
    };
    const Case cases[] = {
        {"259 bytes", -1, 3, longest.c_str(), 0, 0},
        {"260 bytes", -1, 3, tooLong.c_str(), 0, 1},
        {"the watermark's id", -1, 100, "WM", 0, 1},
        {"no text", -1, 3, nullptr, 0, 1},
        {"invalid UTF-8", -1, 4, "\xff\xfe bad \xc3", 1, 0},
        {"channel not playing", 7, 3, "X", 0, 1},
        {"channel -2", -2, 3, "X", 0, 1},
        {"position 2", -1, 3, "X", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AVPLAY_ShowOSDText(handle, c.channel, c.id, c.text, 5, 5, c.position, RGB(0, 255, 0)), c.status);
    }
    Settle();
    // Text with invalid UTF-8 is accepted above, and channel 0 must still show a readable frame
    // number after it.
    EXPECT_GE(ReadFrameNumber(Sink(0).LastImage()), 0);
}

TEST_F(PictureCallsTest, PausedEachCallPresentsOnceOnTheChannelsItTouches) {
    const int handle = Open();
    PlayAndPause(handle);
    // A second handle on the same sinks that never played presents nothing.
    int second = 0;
    // Opened on the same four sinks, so a picture presented by either handle raises the same
    // counters. OpenStatus also records it for closing in TearDown.
    ASSERT_EQ(OpenStatus(Group(), Views(4), 0, &second), 0);
    Settle();

    const int flags[8] = {0, 0, 1, 0, 0, 0, 0, 0};
    const RECT rect{0, 0, 100, 100};
    struct Case {
        const char* what;
        // Takes the handle as its argument so that the same call can be made on the unplayed
        // handle and then on the paused one.
        std::function<int(int)> call;
        std::vector<int> presented;
    };
    const Case cases[] = {
        {"mirror 1", [](int h) { return AVPLAY_SetMirrorMode(h, 1, 1); }, {0, 1, 0, 0}},
        {"rectangle 3", [&](int h) { return AVPLAY_SetPlayRect(h, 3, &rect); }, {0, 0, 0, 1}},
        {"colour 2", [&](int h) { return AVPLAY_SetVideoSHParam(flags, h, 90, 10, 20, 30); }, {0, 0, 1, 0}},
        {"text everywhere", [](int h) { return AVPLAY_ShowOSDText(h, -1, 0, "T", 1, 1, 0, 255); }, {1, 1, 1, 1}},
        {"text on 0", [](int h) { return AVPLAY_ShowOSDText(h, 0, 0, "U", 1, 1, 0, 255); }, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One set of counts serves both checks: the second handle must leave it unchanged, so the
        // differences taken later belong to the paused handle alone.
        const std::vector<int> before = PresentCounts(4);
        ASSERT_EQ(c.call(second), 0);
        Settle();
        EXPECT_EQ(PresentCounts(4), before) << "the second handle presented";
        ASSERT_EQ(c.call(handle), 0);
        Settle();
        std::vector<int> presented = PresentCounts(4);
        for (size_t i = 0; i < presented.size(); ++i) presented[i] -= before[i];
        EXPECT_EQ(presented, c.presented);
    }
}

}  // namespace
}  // namespace playbacktest
