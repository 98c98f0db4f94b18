/*
 * Tests the GIF writer and the GIF block reader largely against each other. ThreeFrames describes
 * a small animation, WriteGif turns it into bytes, ReadGifScreen finds where the blocks begin, and
 * CountGifGraphicBlocks and CutGifFrames walk on from there. Hand-written byte sequences check
 * single blocks without the writer, and shortened or altered files check how reading stops at
 * damage. The expected numbers in several tests come from ThreeFrames, so a change there has to be
 * carried through to them.
 */
#include "platform/core/gif_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/gif_writer.h"

namespace {

using core::GifBlockKind;

// Three frames of a 6 x 4 screen: the first without a control, then delays
// 7 and 25 with disposals 2 and 3 at offsets.
core::GifPicture ThreeFrames() {
    core::GifPicture picture;
    picture.width = 6;
    picture.height = 4;
    picture.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    core::GifFrame first;
    first.width = 6;
    first.height = 4;
    // One index per pixel: 6 x 4 gives 24 here, and 3 x 2 gives 6 for the second frame.
    first.indices.assign(24, 1);
    first.withControl = false;
    core::GifFrame second;
    second.left = 1;
    second.top = 2;
    second.width = 3;
    second.height = 2;
    second.indices.assign(6, 2);
    second.delay = 7;
    second.disposal = 2;
    // Starts as a copy of the second frame, so it also keeps that frame's default of having a
    // control.
    core::GifFrame third = second;
    third.left = 4;
    third.top = 0;
    third.width = 2;
    third.height = 1;
    // 4 is the last valid index, as the palette has five entries.
    third.indices = {3, 4};
    third.delay = 25;
    third.disposal = 3;
    third.transparentIndex = 0;
    picture.frames = {first, second, third};
    return picture;
}

TEST(GifWriterTest, WritesHeaderScreenTableLoopAndTrailer) {
    const std::vector<uint8_t> gif = core::WriteGif(ThreeFrames());
    ASSERT_FALSE(gif.empty());
    EXPECT_TRUE(core::IsGifSignature(gif));
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    const auto screen = core::ReadGifScreen(gif);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width, 6);
    EXPECT_EQ(screen->height, 4);
    EXPECT_EQ(screen->colourTableSize, 3u * 8);  // five entries padded to eight
    // The first block after the colour table is the application extension that carries the loop
    // setting, ahead of the images.
    EXPECT_EQ(core::GifBlockAt(gif, screen->firstBlock), GifBlockKind::Application);
    EXPECT_EQ(gif.back(), 0x3B);
}

TEST(GifWriterTest, RefusesInconsistentPictures) {
    // Each call starts from a fresh valid picture and makes a single change, so a refusal has one
    // possible cause. WriteGif reports refusal by returning no bytes.
    const auto broken = [](auto change) {
        core::GifPicture picture = ThreeFrames();
        change(picture);
        return core::WriteGif(picture).empty();
    };
    EXPECT_TRUE(broken([](core::GifPicture& p) { p.palette.resize(1); }));
    // Indices are single bytes, so a table cannot hold more than 256 colours.
    EXPECT_TRUE(broken([](core::GifPicture& p) { p.palette.resize(257); }));
    // Left 4 plus width 3 reaches column 7 on a screen 6 wide.
    EXPECT_TRUE(broken([](core::GifPicture& p) { p.frames[1].left = 4; }));
    EXPECT_TRUE(broken([](core::GifPicture& p) { p.frames[1].indices.pop_back(); }));
    // Index 5 lies beyond the five real entries. It is refused although the written table is
    // padded to eight.
    EXPECT_TRUE(broken([](core::GifPicture& p) { p.frames[2].indices[0] = 5; }));
    EXPECT_TRUE(broken([](core::GifPicture& p) { p.width = 0; }));
}

TEST(GifBlocksTest, CutsEveryImageWithItsControlOffsetsAndSize) {
    const std::vector<uint8_t> gif = core::WriteGif(ThreeFrames());
    const auto screen = core::ReadGifScreen(gif);
    ASSERT_TRUE(screen);
    // The file holds three images but only two controls, so a control and its image count as one
    // block, and an image without a control counts too.
    EXPECT_EQ(core::CountGifGraphicBlocks(gif, screen->firstBlock), 3);
    const std::vector<core::GifFrameCut> frames = core::CutGifFrames(gif);
    ASSERT_EQ(frames.size(), 3u);
    // The delay is optional: a frame without a control has none, which differs from a delay of 0.
    // Its disposal falls back to 0.
    EXPECT_FALSE(frames[0].delay);
    EXPECT_EQ(frames[0].disposal, 0);
    EXPECT_EQ(frames[1].delay, 7);
    EXPECT_EQ(frames[1].disposal, 2);
    EXPECT_EQ(frames[2].delay, 25);
    EXPECT_EQ(frames[2].disposal, 3);
    EXPECT_EQ((std::vector<int>{frames[1].left, frames[1].top, frames[1].width, frames[1].height}),
              (std::vector<int>{1, 2, 3, 2}));
    EXPECT_EQ((std::vector<int>{frames[2].left, frames[2].top, frames[2].width, frames[2].height}),
              (std::vector<int>{4, 0, 2, 1}));
    for (const core::GifFrameCut& frame : frames) {
        // Each cut is a GIF of its own: same screen, one image, trailer.
        const auto own = core::ReadGifScreen(frame.data);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->width, 6);
        EXPECT_EQ(core::CountGifGraphicBlocks(frame.data, own->firstBlock), 1);
        // The first 13 bytes are the 6-byte signature and the 7-byte screen descriptor, which
        // every cut takes over unchanged.
        EXPECT_EQ(std::vector<uint8_t>(frame.data.begin(), frame.data.begin() + 13),
                  std::vector<uint8_t>(gif.begin(), gif.begin() + 13));
        EXPECT_EQ(frame.data.back(), 0x3B);
    }
    // The first frame has no control, the second starts with its control.
    EXPECT_EQ(core::GifBlockAt(frames[0].data, screen->firstBlock), GifBlockKind::Image);
    // The whole file's firstBlock fits the cuts too, because the same header and colour table come
    // before it. The application block that stands there in the whole file is left out of them.
    EXPECT_EQ(core::GifBlockAt(frames[1].data, screen->firstBlock), GifBlockKind::GraphicControl);
}

TEST(GifBlocksTest, BlockKindsAndLengths) {
    struct Case {
        std::vector<uint8_t> bytes;
        GifBlockKind kind;
        // Empty when the block is cut short or its kind is unknown. The kind can be known even so,
        // because it depends only on the leading bytes.
        std::optional<size_t> length;
    };
    // Length 19 is 2 bytes of introducer and label, 1 size byte, 11 bytes of name, a sub-block of
    // 1 + 3 bytes and the closing 0. The first image below adds up likewise: 10 bytes of
    // descriptor, 1 of code size, a sub-block of 1 + 1 and the closing 0 make 14.
    const std::vector<uint8_t> application = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                              'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    const std::vector<Case> cases = {
        {application, GifBlockKind::Application, 19},
        {{0x21, 0xFE, 2, 'h', 'i', 0}, GifBlockKind::Comment, 6},
        {{0x21, 0xF9, 4, 0, 0, 0, 0, 0}, GifBlockKind::GraphicControl, 8},
        {{0x21, 0xF9, 4, 0, 0}, GifBlockKind::GraphicControl, std::nullopt},
        {{0x21, 0x01, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'x', 0}, GifBlockKind::PlainText, 18},
        {{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 1, 0x44, 0}, GifBlockKind::Image, 14},
        // A local table of 2 entries (6 bytes) between descriptor and code size.
        {{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 1, 2, 3, 4, 5, 6, 2, 0}, GifBlockKind::Image, 18},
        {{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 1, 2}, GifBlockKind::Image, std::nullopt},
        {{0x21, 0xFE, 5, 'h', 'i'}, GifBlockKind::Comment, std::nullopt},
        {{0x3B}, GifBlockKind::Trailer, 1},
        {{0x21, 0x42, 0}, GifBlockKind::Unknown, std::nullopt},
        {{0x21}, GifBlockKind::Unknown, std::nullopt},
        {{0x00}, GifBlockKind::Unknown, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(core::GifBlockAt(c.bytes, 0), c.kind);
        EXPECT_EQ(core::GifBlockLength(c.bytes, 0), c.length);
    }
}

TEST(GifBlocksTest, DamageKeepsTheFramesCutBeforeIt) {
    const std::vector<uint8_t> gif = core::WriteGif(ThreeFrames());
    const std::vector<core::GifFrameCut> whole = core::CutGifFrames(gif);
    ASSERT_EQ(whole.size(), 3u);
    // Cut at every length: never more frames than complete images before the cut.
    size_t previous = 0;
    // The bound is inclusive, so the last round reads the undamaged file. A longer prefix may add
    // frames but must not lose one that a shorter prefix already gave.
    for (size_t length = 0; length <= gif.size(); ++length) {
        const std::vector<uint8_t> cut(gif.begin(), gif.begin() + length);
        const size_t frames = core::CutGifFrames(cut).size();
        EXPECT_GE(frames, previous);
        EXPECT_LE(frames, 3u);
        previous = frames;
    }
    // Without a trailer the three images still count.
    const std::vector<uint8_t> noTrailer(gif.begin(), gif.end() - 1);
    EXPECT_EQ(core::CutGifFrames(noTrailer).size(), 3u);
    // A wrong signature or a table cut short gives no screen and no frames.
    std::vector<uint8_t> wrong = gif;
    // Turns the signature into "GIF88a", which is neither of the two GIF versions, 87a and 89a.
    wrong[4] = '8';
    EXPECT_FALSE(core::ReadGifScreen(wrong));
    EXPECT_TRUE(core::CutGifFrames(wrong).empty());
    // Header and table need 13 + 24 = 37 bytes; 20 bytes end inside the table.
    const std::vector<uint8_t> shortTable(gif.begin(), gif.begin() + 20);
    EXPECT_FALSE(core::ReadGifScreen(shortTable));
}

}  // namespace
