// The animated picture on GIFs from the project's writer: frames, delays,
// disposals, stop and resume, damaged data, stills and resources.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>

#include <random>
#include <string>
#include <vector>

#include "platform/core/gif_writer.h"
#include "tests/support/test_home.h"
#include "tests/ui/ui_test_support.h"
#include "ui/skin/picture_ex.h"

namespace {

using uitest::PixelAt;

// These are 0xRRGGBB values as the palette of the writer takes them. COLORREF keeps red in the
// lowest byte, so expected pixels must go through Colour first.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
// Palette indices.
constexpr uint8_t kIRed = 1;
// The indexes must match the order of the palette built in Gif.
constexpr uint8_t kIGreen = 2;
constexpr uint8_t kIBlue = 3;
// Its palette entry is grey, a colour no test expects, so a transparent pixel drawn by mistake is
// noticed.
constexpr uint8_t kIClear = 4;  // transparent where a frame says so

// Builds a frame of one colour at a given place. The delay is in hundredths of a second, the GIF
// unit, and the default disposal 1 leaves the frame standing when the next one is drawn.
core::GifFrame Filled(int left, int top, int width, int height, uint8_t index, uint16_t delay = 10,
                      uint8_t disposal = 1) {
    core::GifFrame frame;
    frame.left = uint16_t(left);
    frame.top = uint16_t(top);
    frame.width = uint16_t(width);
    frame.height = uint16_t(height);
    frame.indices.assign(size_t(width) * height, index);
    frame.delay = delay;
    frame.disposal = disposal;
    return frame;
}

// Wraps frames in a small picture with a shared palette and returns the encoded bytes, so the
// tests feed the control real GIF data without files. Entry 0 is black and is not used by the
// frames built here, so black in a result points to a wrong background.
std::vector<uint8_t> Gif(std::vector<core::GifFrame> frames, int width = 6, int height = 4) {
    core::GifPicture picture;
    picture.width = uint16_t(width);
    picture.height = uint16_t(height);
    picture.palette = {0x000000, kRed, kGreen, kBlue, 0x808080};
    picture.frames = std::move(frames);
    return core::WriteGif(picture);
}

BOOL LoadBytes(CPictureEx& picture, const std::vector<uint8_t>& bytes) {
    return picture.LoadFromMemory(bytes.data(), bytes.size());
}

// Swaps the byte order: 0xFF0000 is red in the palette and becomes RGB(255, 0, 0), which is
// 0x0000FF as a COLORREF.
COLORREF Colour(uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The button-face colour the control clears with unless told otherwise.
COLORREF ButtonFace(const QWidget& widget) {
    // Read from the palette of the widget, because the button colour depends on the style and the
    // platform.
    const QColor face = widget.palette().color(QPalette::Button);
    return RGB(face.red(), face.green(), face.blue());
}

class PictureExTest : public uitest::UiTest {};

TEST_F(PictureExTest, FramesAreCutAtTheirPlacesAndDelaysBecomeMilliseconds) {
    CPictureEx picture;
    // The first frame covers the whole canvas and the next two cover parts of it, so their offsets
    // can be seen. The delays 0, 4 and 25 come out as 100, 100 and 250 ms: hundredths times ten,
    // with the two short ones raised to 100.
    ASSERT_TRUE(LoadBytes(picture, Gif({Filled(0, 0, 6, 4, kIRed, 0), Filled(1, 1, 2, 2, kIGreen, 4),
                                        Filled(4, 2, 2, 2, kIBlue, 25)})));
    EXPECT_TRUE(picture.IsGIF());
    EXPECT_EQ(picture.GetFrameCount(), 3);
    EXPECT_EQ(picture.size(), QSize(6, 4));
    EXPECT_EQ(picture.GetSize().cx, 6);
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_FALSE(picture.Draw());  // an animation answers FALSE and plays
    EXPECT_TRUE(picture.IsPlaying());
    // Held by reference across the steps below, which relies on the control redrawing this same
    // image and not replacing it with another object.
    const QImage& memory = picture.MemoryPicture();
    std::vector<int> delays;
    EXPECT_EQ(PixelAt(memory, 0, 0), Colour(kRed));
    delays.push_back(picture.FrameDelayMs());
    picture.ShowNextFrame();
    EXPECT_EQ(PixelAt(memory, 1, 1), Colour(kGreen));
    // The first frame has disposal 1, so its red stays around the smaller green frame.
    EXPECT_EQ(PixelAt(memory, 0, 0), Colour(kRed));
    delays.push_back(picture.FrameDelayMs());
    picture.ShowNextFrame();
    // The far corner of the blue 2 x 2 frame placed at (4, 2), and of the canvas too.
    EXPECT_EQ(PixelAt(memory, 5, 3), Colour(kBlue));
    delays.push_back(picture.FrameDelayMs());
    EXPECT_EQ(delays, (std::vector<int>{100, 100, 250}));
    // The timer runs with the current frame's delay and moves on by itself.
    QTRY_COMPARE_WITH_TIMEOUT(picture.CurrentFrame(), 0, 5000);
    picture.Stop();
    EXPECT_FALSE(picture.IsPlaying());
}

TEST_F(PictureExTest, DisposalsClearToTheSetColourOrRestoreTheArea) {
    struct Case {
        uint8_t disposal;
        bool setColour;
        COLORREF expectedUnderFrame;
    };
    const COLORREF buttonFace = ButtonFace(CPictureEx());
    // What must lie at (1, 1) once the green frame has been disposed of: disposal 2 clears to the
    // set colour or else to the button face, 3 brings back the red from before, and 1 leaves the
    // green.
    const Case cases[] = {
        {2, true, 0xE6E6E6},
        {2, false, buttonFace},
        {3, true, Colour(kRed)},
        {1, true, Colour(kGreen)},
    };
    for (const Case& c : cases) {
        // Names the case in one number: 21 is disposal 2 with a set colour, 20 the same without
        // one.
        SCOPED_TRACE(int(c.disposal) * 10 + c.setColour);
        CPictureEx picture;
        // Background index 0 (black) is not what disposal 2 uses.
        ASSERT_TRUE(LoadBytes(picture, Gif({Filled(0, 0, 6, 4, kIRed), Filled(1, 1, 2, 2, kIGreen, 10, c.disposal),
                                            Filled(5, 0, 1, 1, kIBlue)})));
        // Must follow the load, because loading sets the colour back to the button face.
        if (c.setColour) picture.SetBkColor(0xE6E6E6);
        picture.Draw();
        picture.ShowNextFrame();
        // The disposal is still pending here: it takes effect on the step to the next frame and
        // not right after drawing.
        EXPECT_EQ(PixelAt(picture.MemoryPicture(), 1, 1), Colour(kGreen));
        picture.ShowNextFrame();
        // The blue frame covers just the pixel (5, 0), so whatever changed at (1, 1) is the work
        // of the disposal.
        EXPECT_EQ(PixelAt(picture.MemoryPicture(), 1, 1), c.expectedUnderFrame);
        EXPECT_EQ(PixelAt(picture.MemoryPicture(), 5, 0), Colour(kBlue));
        // After the last frame the whole picture is cleared to the colour.
        picture.ShowNextFrame();
        EXPECT_EQ(picture.CurrentFrame(), 0);
        // The first frame covers the whole canvas again, so the blue pixel has to be gone after
        // the wrap.
        EXPECT_EQ(PixelAt(picture.MemoryPicture(), 5, 0), Colour(kRed));
    }
}

TEST_F(PictureExTest, SetBkColorBeforeLoadHasNoEffect) {
    CPictureEx picture;
    picture.SetBkColor(0x123456);
    // With nothing loaded the control answers white and ignores the set colour; UnLoad brings it
    // back to that state.
    EXPECT_EQ(picture.GetBkColor(), 0xFFFFFFu);
    ASSERT_TRUE(LoadBytes(picture, Gif({Filled(0, 0, 6, 4, kIRed), Filled(0, 0, 1, 1, kIBlue)})));
    EXPECT_EQ(picture.GetBkColor(), ButtonFace(picture));
    picture.UnLoad();
    EXPECT_EQ(picture.GetBkColor(), 0xFFFFFFu);
    // FALSE has two meanings: nothing to draw, as here, or an animation that has started.
    // IsPlaying tells them apart.
    EXPECT_FALSE(picture.Draw());
}

TEST_F(PictureExTest, StopThenDrawResumesTheFrameAfterItsPendingDisposal) {
    // Frame 1 has a transparent pixel: what shows through tells whether the
    // area was cleared before it was drawn again.
    core::GifFrame second = Filled(0, 0, 2, 2, kIGreen, 10, 2);
    // The indexes run row by row, so entry 0 is the top left pixel of the frame.
    second.indices[0] = kIClear;
    second.transparentIndex = kIClear;
    CPictureEx picture;
    ASSERT_TRUE(LoadBytes(picture, Gif({Filled(0, 0, 6, 4, kIRed), second, Filled(5, 3, 1, 1, kIBlue)})));
    picture.SetBkColor(0xE6E6E6);
    picture.Draw();
    picture.ShowNextFrame();
    EXPECT_EQ(PixelAt(picture.MemoryPicture(), 0, 0), Colour(kRed));  // seen through
    EXPECT_EQ(PixelAt(picture.MemoryPicture(), 1, 0), Colour(kGreen));
    picture.Stop();
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_EQ(picture.CurrentFrame(), 1);
    // Resuming first carries out the pending disposal 2 and then draws frame 1 once more. The area
    // goes to 0xE6E6E6, so the transparent pixel now shows that colour; without the clearing it
    // would still show the red of frame 0. The frame number stays at 1.
    EXPECT_FALSE(picture.Draw());
    EXPECT_TRUE(picture.IsPlaying());
    EXPECT_EQ(picture.CurrentFrame(), 1);
    EXPECT_EQ(PixelAt(picture.MemoryPicture(), 0, 0), 0xE6E6E6u);
    EXPECT_EQ(PixelAt(picture.MemoryPicture(), 1, 0), Colour(kGreen));
    // A second Draw while playing starts nothing new.
    EXPECT_FALSE(picture.Draw());
    EXPECT_EQ(picture.CurrentFrame(), 1);
}

TEST_F(PictureExTest, StillPicturesAndOneImageGifs) {
    CPictureEx single;
    ASSERT_TRUE(LoadBytes(single, Gif({Filled(0, 0, 6, 4, kIBlue)})));
    EXPECT_TRUE(single.IsGIF());
    // A GIF with one image counts as a still: it is recognised as a GIF but reports 0 frames, and
    // Draw returns TRUE without starting to play.
    EXPECT_EQ(single.GetFrameCount(), 0);
    EXPECT_TRUE(single.Draw());
    EXPECT_FALSE(single.IsPlaying());
    EXPECT_EQ(PixelAt(single.MemoryPicture(), 3, 3), Colour(kBlue));
    // Painting copies the memory picture; a paint rectangle limits it.
    const QImage painted = uitest::Grab(single);
    EXPECT_EQ(PixelAt(painted, 5, 3), Colour(kBlue));
    // The right and bottom edges of a RECT are exclusive, so this covers the pixels 0 and 1 in
    // both directions.
    const RECT part{0, 0, 2, 2};
    single.SetPaintRect(&part);
    // Filling the ground with white gives the area outside the paint rectangle a known colour to
    // compare with.
    single.setAutoFillBackground(true);
    QPalette white = single.palette();
    white.setColor(QPalette::Window, Qt::white);
    single.setPalette(white);
    const QImage limited = uitest::Grab(single);
    EXPECT_EQ(PixelAt(limited, 1, 1), Colour(kBlue));
    EXPECT_EQ(PixelAt(limited, 5, 3), 0xFFFFFFu);

    CPictureEx still;
    ASSERT_TRUE(still.Load(uitest::DefaultTheme() + "btn_bk.jpg"));
    EXPECT_FALSE(still.IsGIF());
    // Loading resizes the control to the picture.
    EXPECT_EQ(still.size(), QSize(76, 24));
    EXPECT_TRUE(still.Draw());
}

TEST_F(PictureExTest, DamagedOrRefusedInputs) {
    const std::vector<uint8_t> three =
        Gif({Filled(0, 0, 6, 4, kIRed), Filled(1, 1, 2, 2, kIGreen), Filled(4, 2, 2, 2, kIBlue)});
    // Where the third image starts: the second-to-last image descriptor.
    size_t third = 0;
    // Searches from the end, so the first match is the descriptor of the last of the three images.
    // 0x2C opens an image descriptor, and the graphic control block before it is 8 bytes long and
    // starts with 0x21; asking for both bytes avoids a chance 0x2C in the pixel data.
    for (size_t at = three.size() - 1; at > 0 && !third; --at)
        if (three[at] == 0x2C && three[at - 8] == 0x21) third = at;
    ASSERT_GT(third, 0u);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        BOOL loads;
        int frames;
    };
    // Frames read completely before the damage are kept: a cut in the third image still loads with
    // two, and a missing end byte costs nothing. Damage before the first image is complete refuses
    // the load. The cut at 13 keeps the signature and the screen descriptor, the one at 20 falls
    // inside the colour table, and third + 12 keeps the 10-byte descriptor and two bytes more.
    const Case cases[] = {
        {"empty", {}, FALSE, 0},
        {"header only", std::vector<uint8_t>(three.begin(), three.begin() + 13), FALSE, 0},
        {"table cut", std::vector<uint8_t>(three.begin(), three.begin() + 20), FALSE, 0},
        {"first image cut", std::vector<uint8_t>(three.begin(), three.begin() + 60), FALSE, 0},
        {"third image cut", std::vector<uint8_t>(three.begin(), three.begin() + long(third) + 12), TRUE, 2},
        {"no trailer", std::vector<uint8_t>(three.begin(), three.end() - 1), TRUE, 3},
        {"not a picture", {'G', 'I', 'F', '8', '8', 'a', 1, 2, 3}, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPictureEx picture;
        EXPECT_EQ(picture.LoadFromMemory(c.bytes.data(), c.bytes.size()), c.loads);
        EXPECT_EQ(picture.GetFrameCount(), c.frames);
        if (!c.loads) {
            EXPECT_FALSE(picture.Draw());
            EXPECT_FALSE(picture.IsPlaying());
        }
    }
    CPictureEx picture;
    EXPECT_FALSE(picture.Load("/nonexistent/loading.gif"));
    // A file past the size limit is not read at all (sparse, so cheap).
    const std::string huge = testsupport::HomeRoot() + "/huge.gif";
    {
        // The enclosing block closes the file before the control opens it.
        QFile file(QString::fromStdString(huge));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A proper signature, so that the refusal cannot be put down to the first bytes.
        file.write("GIF89a");
        ASSERT_TRUE(file.resize(CPictureEx::kMaxFileSize + 1));
    }
    EXPECT_FALSE(picture.Load(QString::fromStdString(huge)));
    QFile::remove(QString::fromStdString(huge));
}

TEST_F(PictureExTest, LargeNoisyFramesDecodeExactly) {
    // Enough pixels for the compressor to fill its code table and start again.
    std::mt19937 random(7);
    core::GifPicture gif;
    gif.width = 120;
    gif.height = 90;
    // The product repeats i in all three bytes and the exclusive or removes it from red again: i =
    // 5 gives 0x000505. All 256 colours differ, so a wrongly decoded index always shows as a wrong
    // pixel.
    for (uint32_t i = 0; i < 256; ++i) gif.palette.push_back(i * 0x010101u ^ (i << 16));
    for (int f = 0; f < 2; ++f) {
        core::GifFrame frame = Filled(0, 0, 120, 90, 0);
        // The first frame uses all 256 indexes, which hardly repeat; the second uses three, which
        // gives the compressor longer repeats to encode.
        for (uint8_t& index : frame.indices) index = uint8_t(random() % (f == 0 ? 256 : 3));
        gif.frames.push_back(frame);
    }
    const std::vector<uint8_t> bytes = core::WriteGif(gif);
    CPictureEx picture;
    ASSERT_TRUE(LoadBytes(picture, bytes));
    picture.Draw();
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        // Counts the mismatches so that a broken decoder gives one failure per frame and not up to
        // 10800.
        int wrong = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                wrong += PixelAt(picture.MemoryPicture(), x, y) !=
                         Colour(gif.palette[gif.frames[size_t(f)].indices[size_t(y) * 120 + x]]);
        EXPECT_EQ(wrong, 0);
        // Moves on after the comparison, since Draw has already shown frame 0. The last call wraps
        // round and is not checked.
        picture.ShowNextFrame();
    }
}

TEST_F(PictureExTest, LoadsFromTheProgramsResources) {
    CPictureEx picture;
    EXPECT_TRUE(picture.LoadFromResource("two_frames.gif", "GIF"));
    EXPECT_EQ(picture.GetFrameCount(), 2);
    // An unknown name is refused even though the control already holds a picture.
    EXPECT_FALSE(picture.LoadFromResource("missing.gif", "GIF"));
}

}  // namespace
