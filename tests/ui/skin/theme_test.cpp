// The theme: folders and colours from the two files, the image object's
// missing-file quirk and the drawing helpers.
#include <gtest/gtest.h>

#include <QImage>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/folders.h"
#include "platform/gui/dc.h"
#include "tests/support/test_home.h"
#include "tests/ui/ui_test_support.h"
#include "ui/skin/img_base.h"
#include "ui/skin/path_manager.h"
#include "ui/skin/skin_drawing.h"

namespace {

using uitest::PixelAt;

// A program folder of its own, with optional UIStyle.ini and colour file.
class ThemeFolderTest : public ::testing::Test {
protected:
    // Each test gets a program folder named after itself, so files written by one test cannot
    // reach another. The folder has to exist and be set as the program folder before a
    // CPathManager is built, because the tests expect its paths to start there. A UIStyle.ini left
    // in the configuration folder is removed too, so that a test starts without a chosen style.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        program_ = testsupport::HomeRoot() + "/" + info->name() + "/";
        ASSERT_TRUE(core::MakeFolders(program_, 0700));
        core::SetProgramFolderForTesting(program_);
        std::remove((core::ConfigDir() + "UIStyle.ini").c_str());
    }
    // The program folder is process-wide state, so it is replaced before the tree it points to is
    // deleted; later tests would otherwise inherit a path that no longer exists.
    void TearDown() override {
        core::SetProgramFolderForTesting("");
        std::remove((core::ConfigDir() + "UIStyle.ini").c_str());
        testsupport::RemoveTree(program_);
    }
    // Replaces a file below the program folder. The parent folders are made first because an
    // ofstream creates none. The stream is a temporary, so the text is flushed and the file closed
    // before the function returns and a CPathManager can read it.
    void Write(const std::string& relative, const std::string& text) {
        const std::string path = program_ + relative;
        core::MakeFolders(path.substr(0, path.rfind('/')), 0700);
        std::ofstream(path, std::ios::trunc) << text;
    }
    QString Program() const { return QString::fromStdString(program_); }

    std::string program_;
};

// COLORREF keeps red in the lowest byte, so 0xE3B585 means red 0x85, green 0xB5, blue 0xE3. The
// last row chooses style 1 without a [STYLE1] section: the folder and colours stay those of the
// default, yet GetStyle() still reports 1.
TEST_F(ThemeFolderTest, StyleChoosesFolderAndDefaultColours) {
    struct Case {
        const char* uiStyle;  // null: no file
        const char* folder;
        COLORREF titleTop, titleBottom, dialog;
        int style;
    };
    const Case cases[] = {
        {nullptr, "Default", 0xB4B4B4, 0xFFFFFF, 0x7F7F7F, 0},
        {"[CONFIG]\nUI_STYLE=2\n[STYLE2]\nFOLDER=Blue\n", "Blue", 0xE3B585, 0xFFFFFF, 0x8B4C0F, 2},
        {"[CONFIG]\nUI_STYLE=1\n", "Default", 0xB4B4B4, 0xFFFFFF, 0x7F7F7F, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Both places are cleared before each row, so a row with a null uiStyle really runs
        // without a file, wherever it stands in the table.
        std::remove((core::ConfigDir() + "UIStyle.ini").c_str());
        std::remove((program_ + "UIStyle.ini").c_str());
        if (c.uiStyle) Write("UIStyle.ini", c.uiStyle);
        // Built anew for each row and only after the file is in place, since the checks expect the
        // values right after construction.
        const CPathManager theme;
        EXPECT_EQ(theme.GetThemeFolder(), Program() + "Theme/" + c.folder + "/");
        EXPECT_EQ(theme.GetCommonFolder(), Program() + "Theme/Common/");
        EXPECT_EQ(theme.GetLogoFolder(), Program() + "Theme/Logo/");
        EXPECT_EQ(theme.GetStyle(), c.style);
        EXPECT_EQ(theme.m_dwRGBWndPopoTitle[0], c.titleTop);
        EXPECT_EQ(theme.m_dwRGBWndPopoTitle[1], c.titleBottom);
        EXPECT_EQ(theme.m_dwRGBDlgPopupBase, c.dialog);
    }
}

// Covers the odd inputs of ReadColor. 300 keeps its low eight bits (300 - 256 = 44), a fourth
// number is dropped, and a missing or non-numeric part counts as 0, so "two" is pure red. " 12.7"
// is cut to 12 and the blanks around 3 do no harm. A key with an empty value gives 0, while only
// an absent key gives the caller's default 0x123456.
TEST_F(ThemeFolderTest, ReadColorSplitsAtCommasAndKeepsLowBits) {
    Write("Theme/Default/color_config.ini",
          "[COLOR]\ntwo=255,0\nwide=300,0,0\nfour=1,2,3,4\nblanks= 12.7, 3 ,x\nempty=\n"
          "m_dwRGBDlgPopupBase=1,2,3\n");
    // The file must be written before this line, because m_dwRGBDlgPopupBase is expected to hold
    // the file's colour without any further call. With no UIStyle.ini the theme folder is Default,
    // which is where the file was put.
    const CPathManager theme;
    struct Case {
        const char* key;
        COLORREF expected;
    };
    const Case cases[] = {
        {"two", 0x0000FF}, {"wide", RGB(44, 0, 0)}, {"four", 0x030201},
        {"blanks", RGB(12, 3, 0)}, {"empty", 0}, {"missing", 0x123456},
    };
    for (const Case& c : cases)
        EXPECT_EQ(theme.ReadColor(c.key, 0x123456), c.expected) << c.key;
    EXPECT_EQ(theme.m_dwRGBDlgPopupBase, RGB(1, 2, 3));
    EXPECT_EQ(theme.m_dwRGBWndPopoTitle[0], 0xB4B4B4u);  // not in the file
}

// Load reports TRUE even for a file that does not exist, and the object then counts as valid, so
// neither tells a caller that the picture is missing; the zero width and height do. The two
// drawing calls also differ on such an image: Draw returns 1 and DrawInRect returns 0, though
// neither changes a pixel.
TEST(ImageObjectTest, MissingFileLoadsAsAnEmptyValidImageThatDrawsNothing) {
    EXPECT_EQ(CreateImgObject(2), nullptr);
    auto image = CreateImgObject(1);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->IsValid());
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    // Taken before the Dc is opened on the canvas. QImage copies share their pixels until one is
    // written to, so this one stays green whatever is drawn later.
    const QImage before = canvas;
    gui::Dc dc(&canvas);
    EXPECT_EQ(image->Draw(dc, 0, 0), 0);  // nothing held yet
    EXPECT_EQ(image->Load("/nonexistent/top_tag_btn_exit.jpg"), TRUE);
    EXPECT_TRUE(image->IsValid());
    EXPECT_EQ(image->Width(), 0);
    EXPECT_EQ(image->Height(), 0);
    EXPECT_EQ(image->Type(), 0);
    EXPECT_EQ(image->Draw(dc, 0, 0, 10, 10), 1);
    RECT all{0, 0, 20, 20};
    EXPECT_EQ(image->DrawInRect(dc, &all), 0);
    EXPECT_EQ(canvas, before);
}

TEST(ImageObjectTest, DrawsAThemeImageStretchedAndFromMemory) {
    auto image = CreateImgObject(1);
    const QString path = uitest::DefaultTheme() + "btn_bk_unenable.jpg";
    ASSERT_TRUE(image->Load(path));
    EXPECT_EQ(image->Width(), 76);
    EXPECT_EQ(image->Type(), 1);
    QImage canvas(40, 10, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    gui::Dc dc(&canvas);
    // A height of -1 stands for the image's own height, while the width is stretched or shrunk to
    // the 20 given. Columns 0 to 19 are therefore painted and x = 30 keeps the black fill. PixelAt
    // gives a colour without alpha, which is why black compares equal to 0.
    EXPECT_EQ(image->Draw(dc, 0, 0, 20, -1), 1);  // own height 24 runs past the canvas
    EXPECT_NE(PixelAt(canvas, 10, 5), 0u);
    EXPECT_EQ(PixelAt(canvas, 30, 5), 0u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    auto copy = CreateImgObject(1);
    EXPECT_TRUE(copy->LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())));
    EXPECT_EQ(copy->Height(), 24);
}

TEST(SkinDrawingTest, FillsFramesLinesAndGradients) {
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    gui::Dc dc(&canvas);
    // Left equals right, so the rectangle has no width and nothing may be painted, with or without
    // a Dc.
    const RECT empty{3, 3, 3, 8};
    GradientFillV(&dc, &empty, 0, 0);
    GradientFillV(nullptr, &empty, 0, 0);
    EXPECT_EQ(PixelAt(canvas, 3, 4), 0xFFFFFFu);
    const RECT band{0, 0, 10, 4};
    // The first row has exactly the top colour and blue grows from row to row below it.
    GradientFillV(&dc, &band, RGB(0, 0, 0), RGB(0, 0, 200));
    EXPECT_EQ(PixelAt(canvas, 5, 0), 0u);
    EXPECT_GT(GetBValue(PixelAt(canvas, 5, 3)), GetBValue(PixelAt(canvas, 5, 1)));
    // The right and bottom edges are exclusive, as usual for a RECT, so (9, 9) is the last pixel
    // filled. The line below is drawn over this fill, which is how the untouched pixel at x = 5
    // can be recognised.
    FillRectSolidBrush(dc, RECT{0, 5, 10, 10}, RGB(10, 20, 30));
    EXPECT_EQ(PixelAt(canvas, 9, 9), RGB(10, 20, 30));
    DrawLineColor(dc, POINT{0, 6}, POINT{5, 6}, RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(canvas, 4, 6), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(canvas, 5, 6), RGB(10, 20, 30));  // the last pixel is left out
    FillEllipseColor(dc, RECT{0, 0, 10, 10}, RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(canvas, 5, 5), RGB(0, 255, 0));
    EXPECT_NE(PixelAt(canvas, 0, 0), RGB(0, 255, 0));

    QWidget window;
    window.resize(6, 4);
    QImage small(6, 4, QImage::Format_RGB32);
    small.fill(Qt::white);
    gui::Dc smallDc(&small);
    // Without a window there is no client size to take, so the white must survive. The calls after
    // it use the 6 x 4 size of the window but paint on the Dc passed in. The frame is checked
    // before the fill because the fill covers the inside that the frame has to leave alone.
    FillWndClient(smallDc, nullptr, 0);
    EXPECT_EQ(PixelAt(small, 0, 0), 0xFFFFFFu);
    FrameWndClient(&window, smallDc, RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(small, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(small, 5, 3), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(small, 2, 2), 0xFFFFFFu);
    FillWndClient(smallDc, &window, RGB(1, 1, 1));
    EXPECT_EQ(PixelAt(small, 2, 2), RGB(1, 1, 1));
}

TEST(SkinDrawingTest, RoundRegionAndMovingAChild) {
    QWidget parent;
    parent.resize(100, 60);
    ApplyRoundRegion(&parent);
    EXPECT_FALSE(parent.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(parent.mask().contains(QPoint(50, 30)));
    // The middle of the last column must stay inside the mask; a region one pixel too narrow would
    // cut it off.
    EXPECT_TRUE(parent.mask().contains(QPoint(99, 30)));
    QWidget child(&parent);
    child.setGeometry(1, 2, 30, 10);
    MoveWndTo(40, 20, &child);
    EXPECT_EQ(child.geometry(), QRect(40, 20, 30, 10));
}

// The row is centred with a gap that depends on the number of buttons. For three, each left is 50
// + 15 = 65 after the one before; for two the step is 50 + 30 = 80. A single button has no gap:
// (300 - 50) / 2 = 125. If the margin is not above zero, the buttons keep their old places.
TEST(SkinDrawingTest, ButtonRowAtTheBottom) {
    struct Case {
        int parentWidth;
        int count;
        std::vector<int> lefts;  // empty: nothing moves
    };
    // Buttons 50 x 20 in a parent 100 high: bottoms at 88.
    const Case cases[] = {
        {300, 3, {60, 125, 190}},  // gap 15: total 180, margin 60
        {300, 2, {85, 165}},       // gap 30: total 130, margin 85
        {300, 1, {125}},
        {180, 3, {}},              // margin 0: nothing moves
        {100, 2, {}},              // wider than the parent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parentWidth * 10 + c.count);
        QWidget parent;
        parent.resize(c.parentWidth, 100);
        // Declared after the parent so that the buttons are destroyed first and leave its child
        // list; in the other order the parent would delete them and the pointers would delete them
        // again.
        std::vector<std::unique_ptr<QWidget>> buttons;
        for (int i = 0; i < c.count; ++i) {
            buttons.push_back(std::make_unique<QWidget>(&parent));
            buttons.back()->setGeometry(1, 1, 50, 20);
        }
        if (c.count == 3)
            LayoutButtonsAtBottom(&parent, {buttons[0].get(), buttons[1].get(), buttons[2].get()});
        else if (c.count == 2)
            LayoutButtonsAtBottom(&parent, {buttons[0].get(), buttons[1].get()});
        else
            LayoutButtonsAtBottom(&parent, {buttons[0].get()});
        for (int i = 0; i < c.count; ++i) {
            const QRect at = buttons[size_t(i)]->geometry();
            EXPECT_EQ(at.size(), QSize(50, 20));
            if (c.lefts.empty()) {
                EXPECT_EQ(at.topLeft(), QPoint(1, 1));
            } else {
                EXPECT_EQ(at.left(), c.lefts[size_t(i)]);
                // Top plus height is used because QRect::bottom() is one less: a button at top 68
                // gives 88 here, but bottom() would give 87.
                EXPECT_EQ(at.top() + at.height(), 88);
            }
        }
    }
}

}  // namespace
