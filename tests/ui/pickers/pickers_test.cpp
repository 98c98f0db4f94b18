// The picker, its sliders and their manager: geometry tables, selection,
// scrolling by arrows, wheel and slider, the messages, and pictures that
// stay on screen after their files are gone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWheelEvent>

#include "tests/ui/toolkit_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/pickers/picker_geometry.h"
#include "ui/layout/toolkit_messages.h"
#include "ui/pickers/wnd_picker.h"
#include "ui/pickers/wnd_picker_manager.h"
#include "ui/pickers/wnd_picker_slider.h"
#include "ui/pickers/wnd_slider_ex.h"

namespace {

using uitest::MessageLog;
using uitest::PixelAt;
using uitest::Posted;

// Sends the event synchronously, so the caller can check the result on the next line. The delta is
// vertical; a negative one turns the wheel toward the user.
void Wheel(QWidget& widget, int delta) {
    QWheelEvent wheel(QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &wheel);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PickerGeometryTest, ItemsThumbsPositionsAndManagerPlaces) {
    PickerItemLayout vertical;
    ASSERT_TRUE(LayoutPickerItems(LayoutPickerFrame({0, 0, 120, 600}, true).itemArea, true, vertical));
    EXPECT_EQ(vertical.itemWidth, 120);
    EXPECT_EQ(vertical.itemHeight, 66 + 16);  // (120 - 2) / (16 / 9) = 66
    EXPECT_TRUE(SameRect(vertical.image, {1, 0, 119, 66}));
    EXPECT_TRUE(SameRect(vertical.caption, {1, 66, 119, 82}));
    // Each item takes 82 pixels plus a gap of 2, with no gap after the last one: 84 * 3 - 2 = 250.
    EXPECT_EQ(PickerStripLength(vertical, true, 3), 84 * 3 - 2);
    PickerItemLayout horizontal;
    // Here the height decides: 106 less the 16 of the caption leaves 90, and 90 * 16 / 9 = 160,
    // plus a pixel of border on either side. The gap is 1, so two items take 163 * 2 - 1 = 325.
    ASSERT_TRUE(LayoutPickerItems(LayoutPickerFrame({0, 0, 400, 106}, false).itemArea, false, horizontal));
    EXPECT_EQ(horizontal.itemWidth, 160 + 2);
    EXPECT_EQ(horizontal.itemHeight, 106);
    EXPECT_EQ(PickerStripLength(horizontal, false, 2), 163 * 2 - 1);
    PickerItemLayout kept;
    // An item area with no width is refused, and the layout passed in keeps its initial values.
    EXPECT_FALSE(LayoutPickerItems({24, 0, 24, 50}, false, kept));
    EXPECT_EQ(kept.itemWidth, 80);

    struct Thumb {
        RECT client;
        double fraction, ratio;
        bool vertical;
        RECT thumb;
    };
    // A thumb is ratio times length less 2, so 200 * 0.5 - 2 = 98. Across, the fraction applies to
    // the free travel: 0.5 * (200 - 98) = 51. Down, it applies to the whole length, 0.5 * 300 =
    // 150, and the thumb is then held inside: 0.9 gives 270, moved back to 300 - 148 = 152.
    const Thumb thumbs[] = {
        {{0, 0, 200, 8}, 0.5, 0.5, false, {51, 0, 149, 8}},
        {{0, 0, 200, 8}, 0.0, 0.5, false, {0, 0, 98, 8}},
        {{0, 0, 200, 8}, 1.0, 0.5, false, {102, 0, 200, 8}},
        {{0, 0, 200, 8}, 0.5, 0.01, false, {90, 0, 110, 8}},   // never narrower than 20
        {{0, 0, 8, 300}, 0.5, 0.01, true, {0, 150, 8, 200}},   // never shorter than 50
        {{0, 0, 8, 300}, 0.9, 0.5, true, {0, 152, 8, 300}},    // kept inside at the bottom
    };
    for (const Thumb& t : thumbs)
        EXPECT_TRUE(SameRect(SliderThumbRect(t.client, t.fraction, t.ratio, t.vertical), t.thumb))
            << t.fraction << ' ' << t.ratio << ' ' << t.vertical;

    struct Pos {
        int x, y;
        bool vertical;
        int position;
    };
    const RECT across{0, 0, 200, 8};
    const RECT down{0, 0, 8, 200};
    const RECT thumb{0, 0, 20, 8};
    const RECT tall{0, 0, 8, 50};
    // The middle of the track gives 50. A point half a thumb from the end already gives 100: 190
    // with the thumb of 20, 175 with the one of 50. Points outside the track, 205 and -10, are
    // held to the range.
    const Pos positions[] = {{100, 0, false, 50}, {205, 0, false, 100}, {190, 0, false, 100},
                             {-10, 0, false, 0},  {0, 100, true, 50},   {0, 175, true, 100}};
    for (const Pos& p : positions)
        EXPECT_EQ(SliderPosFromPoint(p.vertical ? down : across, p.vertical ? tall : thumb, p.x, p.y, 0, 100,
                                     p.vertical),
                  p.position)
            << p.x << ',' << p.y;

    // The slider is 8 wide with 2 pixels free on either side, which leaves the picker 118 of 130.
    // Its length of 552 is centred in 600, from 24 to 576. Without the slider the picker widens to
    // 128.
    const ManagerPlaces places = LayoutPickerManager({0, 0, 130, 600}, true, true, 552);
    EXPECT_TRUE(SameRect(places.picker, {0, 0, 118, 600}));
    EXPECT_TRUE(SameRect(places.slider, {120, 24, 128, 576}));
    EXPECT_TRUE(SameRect(LayoutPickerManager({0, 0, 130, 600}, true, false, 552).picker, {0, 0, 128, 600}));
    const ManagerPlaces across2 = LayoutPickerManager({0, 0, 400, 120}, false, true, 352);
    EXPECT_TRUE(SameRect(across2.picker, {0, 0, 400, 108}));
    EXPECT_TRUE(SameRect(across2.slider, {24, 110, 376, 118}));
}

// One log serves as the target for both sliders and pickers. Take also empties it, so each check
// sees only the messages since the check before.
class PickersTest : public uitest::UiTest {
protected:
    MessageLog log{WM_PICKER_SLIDER_SET, WM_PICKER_SLIDER_DRAG, WM_PICKER_SELECTED,
                   WM_PICKER_SCROLLED,   WM_PICKER_ITEM_CHOSEN, WM_USER + 7};
};

TEST_F(PickersTest, SliderRangeRatioPositionAndWheel) {
    CWndPickerSlider slider;
    slider.resize(200, 8);
    SetDlgCtrlID(&slider, 601);
    slider.SetNotify(log.Target(), WM_PICKER_SLIDER_SET, WM_PICKER_SLIDER_DRAG);
    // A range whose ends are equal is ignored, and the initial 0 to 100 stays.
    slider.SetRange(5, 5);
    EXPECT_EQ(slider.GetRangeMin(), 0);
    EXPECT_EQ(slider.GetRangeMax(), 100);
    slider.SetRange(10, 50);
    EXPECT_EQ(slider.GetRangeMin(), 10);
    EXPECT_EQ(slider.GetRangeMax(), 50);
    slider.SetRange(0, 100);
    // The ratio is held between 0.01 and 0.99, so neither extreme is reached.
    slider.SetThumbRatio(0);
    EXPECT_EQ(slider.GetThumbRatio(), 0.01);
    slider.SetThumbRatio(1.0);
    EXPECT_EQ(slider.GetThumbRatio(), 0.99);
    slider.SetPos(150);
    EXPECT_EQ(slider.GetPos(), 100);

    struct Turn {
        int from, delta, to;
        bool posted;
    };
    // A wheel notch moves the position by 3. A step that would leave the range is dropped as a
    // whole, not shortened: 99 + 3 and 2 - 3 leave the position alone and post nothing.
    for (const Turn& t : {Turn{99, -120, 99, false}, Turn{50, -120, 53, true}, Turn{50, 120, 47, true},
                          Turn{2, 120, 2, false}, Turn{50, 0, 50, false}}) {
        // Setting the position from code posts nothing; otherwise the rounds that expect an empty
        // log would fail.
        slider.SetPos(t.from);
        Wheel(slider, t.delta);
        EXPECT_EQ(slider.GetPos(), t.to) << t.from << ' ' << t.delta;
        const std::vector<Posted> posted = log.Take();
        const std::vector<Posted> expected =
            t.posted ? std::vector<Posted>{{WM_PICKER_SLIDER_SET, 601, t.to}} : std::vector<Posted>{};
        EXPECT_EQ(posted, expected) << t.from << ' ' << t.delta;
    }

    slider.SetThumbRatio(0.2);
    // The press jumps to 50 / 200 = 25 and posts the set message. The move and release together
    // add a single drag message with 100 / 200 = 50.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(50, 4));
    QTest::mouseMove(&slider, QPoint(100, 4));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(100, 4));
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_PICKER_SLIDER_SET, 601, 25}, {WM_PICKER_SLIDER_DRAG, 601, 50}}));
    EXPECT_FALSE(slider.IsDragging());
}

TEST_F(PickersTest, SkinnedSliderDrawsOnlyWithAllItsPieces) {
    // Each piece has one solid colour, so a single pixel tells which piece covers it.
    const QString red = uitest::WriteSolidPicture("piece_red.png", {4, 4}, QColor(255, 0, 0));
    const QString green = uitest::WriteSolidPicture("piece_green.png", {4, 4}, QColor(0, 255, 0));
    const QString blue = uitest::WriteSolidPicture("piece_blue.png", {4, 4}, QColor(0, 0, 255));
    CWndSliderEx slider;
    slider.resize(100, 10);
    // One unreadable piece is enough to leave out the whole track, the two good pieces included.
    slider.SetTrackImages(red, green, QString::fromStdString(testsupport::HomeRoot()) + "/missing.png");
    slider.SetPos(100);
    QImage picture = uitest::Grab(slider);
    // No track and no ground: the widget's own background shows.
    EXPECT_NE(PixelAt(picture, 2, 5), RGB(255, 0, 0));
    EXPECT_NE(PixelAt(picture, 2, 5), RGB(242, 242, 242));
    slider.SetTrackImages(red, green, blue);
    slider.SetThumbImages(blue, blue, blue);
    // The thumb is 100 * 0.3 - 2 = 28 wide, so at position 100 it starts at column 72. The start
    // piece covers columns 0 to 4, and the middle piece follows from column 5.
    slider.SetThumbRatio(0.3);
    slider.SetPos(100);
    picture = uitest::Grab(slider);
    EXPECT_EQ(PixelAt(picture, 0, 5), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(picture, 4, 5), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(picture, 5, 5), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(picture, 60, 5), RGB(0, 255, 0));
    // The thumb (28 wide) ends at the right edge.
    EXPECT_EQ(PixelAt(picture, 72, 5), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(picture, 71, 5), RGB(0, 255, 0));
}

// A picker of `count` items, each a solid picture in its own colour.
class PickerFixture : public PickersTest {
protected:
    // 37 and 360 share no factor, so the hues repeat only after 360 items and a picture drawn in
    // the wrong place shows up by its colour.
    static QColor Colour(int i) { return QColor::fromHsv((i * 37) % 360, 255, 230); }
    // The item's own index is 100 + i, which keeps it apart from its place in the list, and the
    // flags are i. The paths are kept so that a test can delete the files later.
    void Fill(CWndPicker& picker, int count) {
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("item_%1.bmp").arg(i);
            paths.push_back(uitest::WriteSolidPicture(name, {352, 288}, Colour(i)));
            picker.AddItem({paths.back(), QStringLiteral("10:00:%1").arg(i, 2, 10, QChar('0')), 100 + i, i});
        }
    }
    std::vector<QString> paths;
};

TEST_F(PickerFixture, SelectionScrollingAndTheScrolledMessage) {
    CWndPicker picker;
    picker.SetVertical(true);
    picker.SetNotify(log.Target(), WM_USER + 7, WM_PICKER_SELECTED, WM_PICKER_SCROLLED);
    picker.resize(120, 600);
    // The picker is not shown, and Qt holds back the resize event of a hidden widget, so the
    // layout is asked for explicitly.
    picker.Relayout();
    Fill(picker, 20);
    picker.Rebuild();
    EXPECT_EQ(picker.DecodedCount(), 20);
    // 600 less 24 at either end leaves a window of 552 pixels on the strip.
    const int visible = 552;
    const int item = 82;
    EXPECT_EQ(picker.StripLength(), 84 * 20 - 2);
    // The ratio counts items by their height of 82, without the gap: 552 / 82 is about 6.73 items,
    // and of 20 that is about 0.34.
    EXPECT_DOUBLE_EQ(picker.GetVisibleRatio(), (double(visible) / item) / 20);

    // None of these three posts a message: -1 and 20 lie outside the list, and 0 is where the
    // selection already stands.
    picker.SelectItem(-1);
    picker.SelectItem(20);
    picker.SelectItem(0);
    EXPECT_TRUE(log.Take().empty());
    picker.SelectItem(3);
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_PICKER_SELECTED, 3, 0}}));
    // The message carried the place in the list, 3, while the item's own index is 103. A place
    // beyond the list gives an empty item.
    EXPECT_EQ(picker.GetItem(3).index, 103);
    EXPECT_EQ(picker.GetItem(20).imagePath, QString());

    // SetScroll returns the offset it really took. The largest is the strip less the window, 1678
    // - 552 = 1126.
    EXPECT_EQ(picker.SetScroll(-5), 0);
    EXPECT_EQ(picker.SetScroll(100000), 84 * 20 - 2 - visible);
    picker.EnsureVisible(0);
    EXPECT_EQ(picker.GetScroll(), 0);
    // Item 10 runs from 840 to 922 on the strip, so the smallest move that shows it whole is to
    // 922 - 552 = 370.
    picker.EnsureVisible(10);  // ends at the window's end
    EXPECT_EQ(picker.GetScroll(), 840 + 82 - visible);
    picker.EnsureVisible(99);  // beyond the list: the last item
    EXPECT_EQ(picker.GetScroll(), 84 * 20 - 2 - visible);

    // Arrow scrolling runs to the start, then reports once.
    picker.SetArrowsShown(true);
    // A press at y = 5 falls on the arrow at the start and begins scrolling. The test calls
    // OnTimer itself, so it does not depend on real time, and the limit of 100 ends the loop if
    // scrolling fails to stop.
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_TRUE(picker.IsScrolling());
    int ticks = 0;
    while (picker.IsScrolling() && ticks < 100) {
        picker.OnTimer(CWndPicker::kScrollTimerId);
        ++ticks;
    }
    // Each tick moves 20 pixels, and the last one may be shorter: 1126 / 20 rounded up is 57.
    EXPECT_EQ(ticks, (84 * 20 - 2 - visible + 19) / 20);
    EXPECT_EQ(picker.GetScroll(), 0);
    // The second value is the window's end divided by the item height, 552 / 82 = 6 in whole
    // numbers.
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_PICKER_SCROLLED, 0, visible / item}}));
    // Scrolling already ended at the start of the strip, so the release must not report it again.
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_TRUE(log.Take().empty());
    // Forward, stopped by the release.
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(60, 595));
    picker.OnTimer(CWndPicker::kScrollTimerId);
    picker.OnTimer(CWndPicker::kScrollTimerId);
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(60, 595));
    EXPECT_EQ(picker.GetScroll(), 40);
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_PICKER_SCROLLED, 0, (visible + 40) / item}}));

    // The wheel: toward the user two steps forward.
    Wheel(picker, -120);
    EXPECT_EQ(picker.GetScroll(), 80);
    // A turn of 0 neither scrolls nor reports, so the log holds just the one message from the turn
    // before.
    Wheel(picker, 0);
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_PICKER_SCROLLED, 0, (visible + 80) / item}}));

    // With the arrows hidden a press selects; a double click chooses.
    picker.SetArrowsShown(false);
    picker.SetScroll(0);
    // The strip still starts 24 pixels down when the arrows are hidden, so this point lies 10
    // pixels into item 2. The click has already selected it, and the double click adds only the
    // message for a chosen item, with the place in the list.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(60, 24 + 84 * 2 + 10));
    QTest::mouseDClick(&picker, Qt::LeftButton, {}, QPoint(60, 24 + 84 * 2 + 10));
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_PICKER_SELECTED, 2, 0}, {WM_USER + 7, 2, 0}}));
}

TEST_F(PickerFixture, AFittingListReportsAllVisible) {
    CWndPicker picker;
    picker.SetVertical(true);
    picker.resize(120, 600);
    picker.Relayout();
    Fill(picker, 3);
    picker.Rebuild();
    // Three items take 250 of 552 pixels. The ratio is capped at 1, and there is nowhere to scroll
    // to.
    EXPECT_EQ(picker.GetVisibleRatio(), 1.0);
    EXPECT_EQ(picker.SetScroll(50), 0);
}

TEST_F(PickerFixture, PicturesStayAfterTheirFilesAreGone) {
    CWndPicker picker;
    picker.SetVertical(true);
    picker.SetArrowsShown(false);
    picker.resize(120, 600);
    picker.Relayout();
    Fill(picker, 12);
    picker.Rebuild();
    // The files go only after Rebuild has decoded them; from here on each drawing must come from
    // memory.
    for (const QString& path : paths) QFile::remove(path);
    for (int i = 0; i < 12; ++i) {
        picker.EnsureVisible(i);
        const QImage picture = uitest::Grab(picker);
        // Place on the strip, less the scroll offset, plus the 24 pixels before the strip. For
        // item 11 that is 24 + 924 - 454 = 494, and 30 pixels further down is inside its picture.
        const int top = 24 + i * 84 - picker.GetScroll();
        EXPECT_EQ(picture.pixel(60, top + 30), Colour(i).rgb()) << i;
    }
    EXPECT_EQ(picker.DecodedCount(), 12);
}

TEST_F(PickerFixture, TheManagerKeepsPickerAndSliderInStep) {
    MessageLog owner{WM_USER + 900};
    CWndPickerManager manager;
    manager.resize(130, 600);
    manager.SetVertical(true);
    manager.SetSliderCursor(164);
    // Without an owner a double click reaches nobody.
    Fill(manager.Picker(), 3);
    manager.UpdateSlider();
    EXPECT_FALSE(manager.IsSliderShown());
    EXPECT_EQ(manager.Picker().geometry(), QRect(0, 0, 128, 600));
    QTest::mouseDClick(&manager.Picker(), Qt::LeftButton, {}, QPoint(60, 40));
    // Messages are posted, not sent, so the queue has to run before the empty log proves anything.
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.Take().empty());

    manager.SetNotify(owner.Target(), WM_USER + 900);
    manager.Reset();
    EXPECT_EQ(manager.Picker().GetCount(), 0);
    manager.UpdateSlider();  // an empty list: range 0..0 is ignored
    EXPECT_EQ(manager.Slider().GetRangeMax(), 100);
    EXPECT_FALSE(manager.IsSliderShown());

    paths.clear();
    // 100 items no longer fit, so the slider appears and takes 10 pixels of width from the picker.
    Fill(manager.Picker(), 100);
    manager.UpdateSlider();
    EXPECT_TRUE(manager.IsSliderShown());
    EXPECT_EQ(manager.Slider().GetRangeMax(), 100);
    EXPECT_EQ(manager.Picker().geometry(), QRect(0, 0, 118, 600));
    EXPECT_EQ(manager.Slider().geometry().width(), 8);

    // The slider dragged to 98 of 100 brings the last item into view.
    CWndPicker& picker = manager.Picker();
    // The slider is 552 long, so a press at 276 is its middle, position 50.
    QTest::mousePress(&manager.Slider(), Qt::LeftButton, {}, QPoint(4, 276));
    QTest::mouseRelease(&manager.Slider(), Qt::LeftButton, {}, QPoint(4, 276));
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.Slider().GetPos(), 50);
    // The height is read from the layout because the narrower picker makes its items lower than
    // the 82 of the other tests.
    const int itemHeight = picker.ItemLayout().itemHeight;
    // Slider positions are places in the list: item 50 is brought to rest at the window's end.
    EXPECT_EQ(picker.GetScroll(), 50 * (itemHeight + 2) + itemHeight - 552);
    // Posted as the slider would post it. Stopping with item 98 at the window's end would leave
    // the last item hidden; position 98 runs the strip to its very end instead.
    PostAppMessage(manager.Target(), WM_PICKER_SLIDER_DRAG, CWndPickerManager::kSliderId, 98);
    QCoreApplication::processEvents();
    EXPECT_EQ(picker.GetScroll(), picker.StripLength() - 552);

    // Selection moves the slider; a double click goes to the owner with the
    // item's own index and flags.
    picker.SelectItem(40);
    // The picker posts its selection to the manager, which then moves the slider, so the queue
    // must run first.
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.Slider().GetPos(), 40);
    QTest::mouseDClick(&picker, Qt::LeftButton, {}, QPoint(60, 100));
    // The manager translates the picker's place in the list, 40, into the item's own values from
    // Fill: index 140 and flags 40.
    EXPECT_EQ(owner.Take(), (std::vector<Posted>{{WM_USER + 900, 140, 40}}));
}

}  // namespace
