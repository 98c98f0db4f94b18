// The watermark marker: with the check on, a channel whose reader says its
// key frames may be marked shows "WM" and the key user in the top-right
// corner, green after a marked key frame and red after an unmarked one.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

enum class Marker { None, Green, Red };

// Saturated green or red, which the grey test pictures never hold.
QRect InkOf(const QImage& image, QRgb colour) {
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

Marker MarkerOf(const QImage& image) {
    const QRect green = InkOf(image, qRgb(0, 255, 0));
    const QRect red = InkOf(image, qRgb(255, 0, 0));
    if (!green.isEmpty() && red.isEmpty()) return Marker::Green;
    if (green.isEmpty() && !red.isEmpty()) return Marker::Red;
    return green.isEmpty() ? Marker::None : Marker::Red;  // both: a fault, reported as such below
}

class WatermarkTest : public PlaybackTest {
protected:
    void TearDown() override {
        AVPLAY_SetVideoParam(0);
        PlaybackTest::TearDown();
    }
};

int ExpectedMarkedUpTo() { return kMarkedKeyFrames * 25 - 1; }

TEST_F(WatermarkTest, MarkerFollowsTheCheckedKeyFrames) {
    GroupOptions options;
    options.count = 1;
    options.watermarked = true;
    const PlaybackGroup& marked = CachedGroup(options);
    options.watermarked = false;
    const PlaybackGroup& unmarked = CachedGroup(options);

    struct Case {
        const char* what;
        const PlaybackGroup* group;
        bool check;
        bool expectMarker;
    };
    const Case cases[] = {
        {"check on", &marked, true, true},
        {"check off", &marked, false, false},
        {"reader without marks", &unmarked, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AVPLAY_SetVideoParam(c.check ? 1 : 0);
        Sink(0).Reset();
        const int handle = Open(*c.group);
        ASSERT_EQ(AVPLAY_Play(handle), 0);
        Settle();
        int greens = 0;
        int reds = 0;
        for (int step = 0; step < 280; ++step) {
            // The marker covers part of the number pattern: the number is the clock's.
            const QImage image = Sink(0).LastImage();
            const int number = c.group->FrameAt(0, AVPLAY_GetPlayTime(handle));
            if (!c.expectMarker) {
                ASSERT_EQ(Sink(0).Numbers().back(), number);
            }
            const Marker expected = !c.expectMarker                    ? Marker::None
                                    : number <= ExpectedMarkedUpTo() ? Marker::Green
                                                                     : Marker::Red;
            ASSERT_EQ(MarkerOf(image), expected) << "picture " << number;
            if (expected == Marker::Green) {
                ++greens;
                // "WM" and the key user, in the top-right corner.
                const QRect ink = InkOf(image, qRgb(0, 255, 0));
                EXPECT_GT(ink.width(), 4 * ink.height());
                EXPECT_GT(ink.right(), image.width() - 16);
                EXPECT_LT(ink.bottom(), image.height() / 4);
            }
            if (expected == Marker::Red) ++reds;
            Advance(40);
        }
        if (c.expectMarker) {
            EXPECT_GT(greens, 200);
            EXPECT_GT(reds, 20);
        }
        ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
    }
}

TEST_F(WatermarkTest, SwitchedOnDuringPlayTheMarkerWaitsForTheNextKeyFrame) {
    GroupOptions options;
    options.count = 1;
    options.watermarked = true;
    const int handle = Open(CachedGroup(options));
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(4400, 40);  // picture 110, between key frames 100 and 125
    AVPLAY_SetVideoParam(1);
    for (int step = 0; step < 30; ++step) {
        Advance(40);
        const QImage image = Sink(0).LastImage();
        const int number = Group().FrameAt(0, AVPLAY_GetPlayTime(handle));
        EXPECT_EQ(MarkerOf(image), number < 125 ? Marker::None : Marker::Green) << "picture " << number;
    }
    AVPLAY_SetVideoParam(0);
    Advance(40);
    EXPECT_EQ(MarkerOf(Sink(0).LastImage()), Marker::None);
}

}  // namespace
}  // namespace playbacktest
