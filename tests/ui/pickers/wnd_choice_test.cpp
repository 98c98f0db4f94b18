// The choice row: adding with and without the duplicate check, tags
// flowing onto a second line, the highlight, removal by click and by key.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>

#include "tests/ui/toolkit_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/layout/toolkit_messages.h"
#include "ui/pickers/wnd_choice.h"

namespace {

using uitest::MessageLog;
using uitest::Posted;

// Drives a CWndChoice row through its public calls and simulated mouse events, then compares its
// item count, highlight, tag rectangles and painted pixels with worked-out values. The fixture
// gives each test a fresh row whose message target is a log, so a test can check which messages an
// operation posted as well as the state it left. Taking the log also empties it, so each check
// sees just what was posted since the one before.
ChoiceItem Choice(const char* name, int first, int second) {
    ChoiceItem item;
    item.name = QString::fromLatin1(name);
    item.firstKey = first;
    item.secondKey = second;
    return item;
}

class WndChoiceTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The width of 400 is the limit at which the flow test expects a tag to wrap, and the
        // point (380, 60) used as empty space has to lie inside this size.
        row.resize(400, 70);
        row.SetMessageTarget(log.Target());
    }
    // The 29 pixels around the text are 6 before it, 6 after it, the 11 pixel mark and 6 behind
    // the mark. The text is measured in the row's own font, so the expected widths follow the font
    // in use.
    int TagWidth(const char* name) const { return QFontMetrics(row.RowFont()).horizontalAdvance(name) + 29; }
    QPoint Centre(int index) const {
        const RECT tag = row.TagRects().at(size_t(index)).tag;
        return QPoint((tag.left + tag.right) / 2, (tag.top + tag.bottom) / 2);
    }
    // Declared before the row, so it is destroyed after it and the target handed over in SetUp
    // outlives the row.
    MessageLog log{WM_SIZE, WM_CHOICE_REMOVED};
    CWndChoice row;
};

TEST_F(WndChoiceTest, DuplicatesAreKeptOnlyWithoutTheCheck) {
    row.AddChoice(Choice("Speeding", 0, 3), true);
    // The key pair (0, 3) makes this a duplicate; the different name does not count.
    row.AddChoice(Choice("Speeding again", 0, 3), true);
    EXPECT_EQ(row.GetCount(), 1);
    row.AddChoice(Choice("Speeding again", 0, 3), false);
    EXPECT_EQ(row.GetCount(), 2);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(WndChoiceTest, TagsFlowOntoASecondLineThirtyPixelsLower) {
    const char* names[] = {"Collision", "Speeding", "Harsh braking", "Input 4", "Panic"};
    for (int i = 0; i < 5; ++i) row.AddChoice(Choice(names[i], 1, i), false);
    const std::vector<ChoiceTag> tags = row.TagRects();
    ASSERT_EQ(tags.size(), 5u);
    int x = 88;
    int top = 8;
    bool wrapped = false;
    for (size_t i = 0; i < tags.size(); ++i) {
        const int width = TagWidth(names[i]);
        // A tag that would cross the right edge moves down whole: at x 340 a width of 70 would end
        // at 410, so it starts at x 88 on the next line, with top 38 instead of 8.
        if (x + width > 400) {
            x = 88;
            top += 30;
            wrapped = true;
        }
        EXPECT_EQ(tags[i].tag.left, x) << i;
        EXPECT_EQ(tags[i].tag.right, x + width) << i;
        EXPECT_EQ(tags[i].tag.top, top) << i;
        EXPECT_EQ(tags[i].mark.right, x + width - 6) << i;
        EXPECT_EQ(tags[i].mark.right - tags[i].mark.left, 11) << i;
        EXPECT_EQ(tags[i].mark.top, top + 6) << i;
        x += width + 6;
    }
    // Without this a narrow font could keep all five tags on one line, and the loop would pass
    // without testing the wrap.
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_SIZE, SIZE_RESTORED, 0}}));
}

TEST_F(WndChoiceTest, TheHighlightFollowsThePointerAndAClickRemovesThatTag) {
    row.AddChoice(Choice("Collision", 0, 2), false);
    row.AddChoice(Choice("Panic", 0, 5), false);
    uitest::HoverMove(row, Centre(1));
    EXPECT_EQ(row.GetHighlighted(), 1);
    EXPECT_TRUE(row.GetAt(1).highlighted);
    uitest::HoverMove(row, Centre(0));
    EXPECT_EQ(row.GetHighlighted(), 0);
    EXPECT_FALSE(row.GetAt(1).highlighted);
    // Empty tag area: no highlight, and a click removes nothing.
    uitest::HoverMove(row, QPoint(380, 60));
    EXPECT_EQ(row.GetHighlighted(), -1);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(380, 60));
    EXPECT_EQ(row.GetCount(), 2);
    // Over the caption nothing changes.
    uitest::HoverMove(row, Centre(1));
    uitest::HoverMove(row, QPoint(40, 20));
    EXPECT_EQ(row.GetHighlighted(), 1);
    // Tag 1 is still highlighted here, so this shows that a click needs the pointer on the tag,
    // not just a highlight.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(row.GetCount(), 2);
    QTest::mouseClick(&row, Qt::LeftButton, {}, Centre(1));
    EXPECT_EQ(row.GetCount(), 1);
    EXPECT_EQ(row.GetAt(0).secondKey, 2);
    // The removed item's two keys travel in the message, and this is the sole message of the whole
    // test.
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_CHOICE_REMOVED, 0, 5}}));
}

TEST_F(WndChoiceTest, RemovalByKeyByChoiceByIndexAndAll) {
    row.AddChoice(Choice("A", 1, 1), false);
    row.AddChoice(Choice("B", 1, 2), false);
    row.AddChoice(Choice("C", 2, 1), false);
    row.AddChoice(Choice("D", 2, 2), false);
    row.RemoveByKey(9);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(row.GetCount(), 4);
    // Matches the first key alone: A and B go, while C stays although its second key is 1. One
    // message covers both removals.
    row.RemoveByKey(1);
    EXPECT_EQ(row.GetCount(), 2);
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_SIZE, SIZE_RESTORED, 0}}));
    row.RemoveChoice(Choice("", 2, 7));
    EXPECT_TRUE(log.Take().empty());
    // Both keys must match, so (2, 7) above found nothing and (2, 2) removes D; the empty name is
    // ignored.
    row.RemoveChoice(Choice("", 2, 2));
    EXPECT_EQ(row.GetCount(), 1);
    EXPECT_EQ(log.Take().size(), 1u);
    row.RemoveAt(5);
    row.RemoveAt(-1);
    EXPECT_EQ(row.GetCount(), 1);
    row.RemoveAt(0);
    EXPECT_EQ(row.GetCount(), 0);
    // RemoveAt posts nothing, whether the index was out of range or a tag really went.
    EXPECT_TRUE(log.Take().empty());
    row.AddChoice(Choice("E", 3, 3), false);
    row.RemoveAll();
    EXPECT_EQ(row.GetCount(), 0);
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_SIZE, SIZE_RESTORED, 0}}));
}

TEST_F(WndChoiceTest, MarksAndColoursOnTheGeneratedTheme) {
    row.AddChoice(Choice("Collision", 0, 2), false);
    row.AddChoice(Choice("Panic", 0, 5), false);
    uitest::HoverMove(row, Centre(1));
    const QImage picture = uitest::Grab(row);
    const auto markCentre = [&](int i) {
        const RECT mark = row.TagRects().at(size_t(i)).mark;
        return picture.pixel((mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2);
    };
    // The cross of each mark meets in its centre: grey, or orange under the pointer.
    EXPECT_LT(qRed(markCentre(0)), 150);
    EXPECT_GT(qRed(markCentre(1)), 200);
    EXPECT_LT(qBlue(markCentre(1)), 120);
    // The tag outline and the row's frame.
    const RECT tag = row.TagRects().at(0).tag;
    EXPECT_EQ(uitest::PixelAt(picture, tag.left, tag.top + 5), RGB(222, 222, 222));
    EXPECT_EQ(uitest::PixelAt(picture, 0, 0), RGB(222, 222, 222));
    // Orange text in the highlighted tag.
    const RECT hot = row.TagRects().at(1).tag;
    bool orange = false;
    // Stops 17 pixels before the right edge to leave out the mark, which is orange too and would
    // otherwise pass for text.
    for (int x = hot.left + 6; x < hot.right - 17 && !orange; ++x)
        for (int y = hot.top; y < hot.bottom; ++y) orange = orange || uitest::PixelAt(picture, x, y) == RGB(255, 102, 0);
    EXPECT_TRUE(orange);
}

}  // namespace
