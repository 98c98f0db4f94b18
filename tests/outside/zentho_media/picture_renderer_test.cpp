/*
 * Decodes numbered pictures, renders them into images and reads the number back, so a mixed-up or
 * damaged picture shows as a wrong number. DecodedPictures supplies the source frames, and each
 * test renders them with a renderer of its own. The 16-bit setting lies outside the renderer, so a
 * guard object switches it back off when its scope ends.
 */
#include "outside/zentho/media/picture_renderer.h"

#include <gtest/gtest.h>

#include <set>

#include "outside/zentho/media/render_flags.h"
#include "outside/zentho/media/video_decoder.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/outside/zentho_media/media_test_support.h"

namespace {

using zentho::AVFramePtr;
using zentho::PictureRenderer;

// Decoded pictures 0..count-1.
std::vector<AVFramePtr> DecodedPictures(int count) {
    zentho::VideoDecoder decoder(1);
    std::vector<AVFramePtr> pictures;
    for (int number = 0; number < count; ++number) {
        // Packets go in from key picture 0 without gaps, because the pictures up to the next key
        // picture build on earlier ones.
        decoder.Send(*mediatest::PacketOf(number));
        AVFramePtr picture;
        while (decoder.Receive(picture)) pictures.push_back(std::move(picture));
    }
    return pictures;
}

// Holds 16-bit rendering for a scope, even when an ASSERT leaves the test early. The destructor
// sets false, not the former value, so guards must not be nested.
class Rgb16Flag {
public:
    explicit Rgb16Flag(bool on) { zentho::SetRgb16Rendering(on); }
    ~Rgb16Flag() { zentho::SetRgb16Rendering(false); }
};

TEST(PictureRenderer, ScalesToTheTargetInTheRenderFormat) {
    const std::vector<AVFramePtr> pictures = DecodedPictures(8);
    ASSERT_EQ(pictures.size(), 8u);
    // The source size itself, a smaller one, a larger one and one with odd sides.
    const QSize targets[] = {{352, 288}, {240, 180}, {960, 540}, {177, 99}};
    for (bool rgb16 : {false, true}) {
        const Rgb16Flag flag(rgb16);
        PictureRenderer renderer;
        for (const QSize& target : targets) {
            for (bool fast : {true, false}) {
                // Widths 352, 240 and 960 pick picture 0 and width 177 picks picture 1.
                const int number = target.width() % 8;
                const QImage image = renderer.Render(*pictures[static_cast<size_t>(number)], target, nullptr, fast);
                ASSERT_FALSE(image.isNull());
                EXPECT_EQ(image.size(), target);
                EXPECT_EQ(image.format(), rgb16 ? QImage::Format_RGB16 : QImage::Format_RGB32);
                EXPECT_EQ(playbacktest::ReadFrameNumber(image), number)
                    << target.width() << "x" << target.height() << (rgb16 ? " RGB16" : " RGB32");
                if (!rgb16) {
                    EXPECT_EQ(qAlpha(image.pixel(target.width() / 2, target.height() - 1)), 255);
                }
            }
        }
    }
}

TEST(PictureRenderer, EmptyTargetGivesNoImage) {
    const std::vector<AVFramePtr> pictures = DecodedPictures(1);
    PictureRenderer renderer;
    // One side of zero or less is enough to give a null image.
    for (const QSize& target : {QSize(0, 0), QSize(0, 100), QSize(100, -1)})
        EXPECT_TRUE(renderer.Render(*pictures[0], target, nullptr).isNull());
}

TEST(PictureRenderer, DisplayHookDrawsOnTheScaledImage) {
    const std::vector<AVFramePtr> pictures = DecodedPictures(3);
    PictureRenderer renderer;
    QSize seen;
    // The hook gets the size of the target, not the 352x288 of the source, so drawing can be
    // placed from the image's edges.
    const zentho::DisplayHook hook = [&](QPainter& painter, int width, int height) {
        seen = QSize(width, height);
        painter.fillRect(width - 10, height - 10, 10, 10, QColor(255, 0, 0));
    };
    const QImage image = renderer.Render(*pictures[2], QSize(200, 150), hook);
    EXPECT_EQ(seen, QSize(200, 150));
    // The square covers x 190 to 199 and y 140 to 149, so this pixel lies inside it, away from its
    // edges.
    EXPECT_EQ(image.pixel(195, 145), qRgb(255, 0, 0));
    EXPECT_EQ(playbacktest::ReadFrameNumber(image), 2);
}

// A sink keeps the image it was given while later pictures are rendered:
// it must keep showing its own picture, and the renderer must still get by
// with its three buffers.
TEST(PictureRenderer, ImageHeldBySinkStaysIntactWhileThePoolIsReused) {
    const std::vector<AVFramePtr> pictures = DecodedPictures(25);
    PictureRenderer renderer;
    const QSize target(240, 180);
    const QImage held = renderer.Render(*pictures[0], target, nullptr);
    // copy() duplicates the pixels; a plain assignment would share the buffer and change along
    // with it, hiding any overwriting.
    const QImage heldCopy = held.copy();
    QImage latest;  // what a sink that keeps only the latest image holds
    std::set<const uchar*> buffers;
    for (int number = 1; number < 25; ++number) {
        // The previous image is let go only after the new one is rendered. During the call held
        // and latest therefore occupy two buffers, and the third has to be free.
        latest = renderer.Render(*pictures[static_cast<size_t>(number)], target, nullptr);
        // constBits gives the address without detaching; bits() on a shared image would make a
        // copy and report a new buffer.
        buffers.insert(latest.constBits());
        EXPECT_EQ(playbacktest::ReadFrameNumber(latest), number);
    }
    EXPECT_EQ(held, heldCopy);
    EXPECT_EQ(playbacktest::ReadFrameNumber(held), 0);
    EXPECT_LE(buffers.size(), 2u);  // the third buffer is the held one
}

}  // namespace
