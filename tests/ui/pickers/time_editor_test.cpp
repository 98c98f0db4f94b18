// The time editor: its arithmetic as tables, then the widget driven by keys,
// clicks and a drag under the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <optional>

#include "tests/ui/recording_receiver.h"
#include "ui/pickers/time_edit_model.h"
#include "ui/pickers/time_editor.h"

namespace {

using Split = TimeEditModel::Split;

TEST(TimeEditModelTest, SplitDisplayAndFormat) {
    struct Case {
        int32_t value;
        Split split;
        const char* display;
        const char* format;
    };
    // 45296 is 12 * 3600 + 34 * 60 + 56. A minus sign takes the place of the tens of hours, so a
    // negative value keeps one hour digit. DisplayText shows dashes from 86400 up and from -35999
    // down, although the split still yields numbers there. FormatTime leaves out the sign and does
    // not use dashes.
    const Case cases[] = {
        {0, {1, 0, 0, 0}, "00:00:00", "00:00:00"},
        {5, {1, 0, 0, 5}, "00:00:05", "00:00:05"},
        {45296, {1, 12, 34, 56}, "12:34:56", "12:34:56"},
        {86399, {1, 23, 59, 59}, "23:59:59", "23:59:59"},
        {86400, {1, 24, 0, 0}, "--:--:--", "24:00:00"},
        {-3725, {-1, 1, 2, 5}, "-1:02:05", "01:02:05"},
        {-7, {-1, 0, 0, 7}, "-0:00:07", "00:00:07"},
        {-35998, {-1, 9, 59, 58}, "-9:59:58", "09:59:58"},
        {-35999, {-1, 9, 59, 59}, "--:--:--", "09:59:59"},
        {-45296, {-1, 2, 34, 56}, "--:--:--", "02:34:56"},  // only the last hour digit
        {360000, {1, 99, 59, 59}, "--:--:--", "99:59:59"},  // 100 hours or more
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeEditModel::SplitSeconds(c.value), c.split) << c.value;
        EXPECT_EQ(TimeEditModel::DisplayText(c.value), c.display) << c.value;
        EXPECT_EQ(TimeEditModel::FormatTime(c.value), c.format) << c.value;
    }
    // Joining puts the sign back on the whole sum: -(3600 + 2 * 60 + 5).
    EXPECT_EQ(TimeEditModel::JoinSeconds({-1, 1, 2, 5}), -3725);
}

TEST(TimeEditModelTest, Correction) {
    struct Case {
        Split in;
        bool valid;
        Split out;
    };
    // Minutes and seconds are corrected by their tens digit alone: 75 becomes 55 and 99 becomes
    // 59, with the units kept. Hours above 99 become 99. Below zero, 12 hours keep the last digit,
    // 2, yet 10 hours count as valid.
    const Case cases[] = {
        {{1, 0, 75, 0}, false, {1, 0, 55, 0}},
        {{1, 0, 0, 99}, false, {1, 0, 0, 59}},
        {{1, 120, 0, 0}, false, {1, 99, 0, 0}},
        {{-1, 12, 0, 0}, false, {-1, 2, 0, 0}},
        {{-1, 10, 0, 0}, true, {-1, 10, 0, 0}},
        {{1, 99, 59, 59}, true, {1, 99, 59, 59}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeEditModel::IsValid(c.in), c.valid) << c.in.hours << ":" << c.in.minutes << ":" << c.in.seconds;
        // The out column matters only in rows marked invalid.
        if (!c.valid) {
            EXPECT_EQ(TimeEditModel::Corrected(c.in), c.out);
        }
    }
}

TEST(TimeEditModelTest, ChangedFieldsSpanWholeFields) {
    using Span = std::optional<std::pair<int, int>>;
    struct Case {
        const char* before;
        const char* after;
        Span span;
    };
    // The eight characters are numbered 9 to 16, with the colons at 11 and 14. A span is widened
    // to whole fields: only the last digit differs in "00:00:01", yet the result is 15 to 16.
    // Changes in several fields give one span from the first to the last.
    const Case cases[] = {
        {"00:00:00", "00:00:00", std::nullopt},  {"00:00:00", "00:00:01", Span({15, 16})},
        {"00:10:00", "00:13:00", Span({12, 13})}, {"00:59:59", "01:00:00", Span({9, 16})},
        {"01:00:00", "-1:00:00", Span({9, 10})},  {"12:30:45", "--:--:--", Span({9, 16})},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeEditModel::ChangedFields(c.before, c.after), c.span) << c.after;
}

TEST(TimeEditModelTest, PositionsAndCaretMoves) {
    // 80 pixels from x = 10: ten pixels a character.
    struct Case {
        int x, position, click;
    };
    // x = 30 hits the colon at 11, and a click there goes on to the digit at 12; likewise 65 hits
    // 14 and lands on 15. Points beside the text are held to 9 and 16.
    const Case cases[] = {{0, 9, 9}, {10, 9, 9}, {19, 9, 9}, {20, 10, 10}, {30, 11, 12}, {65, 14, 15},
                          {89, 16, 16}, {90, 16, 16}, {500, 16, 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(TimeEditModel::PositionAt(c.x, 10, 80), c.position) << c.x;
        EXPECT_EQ(TimeEditModel::ClickPosition(c.x, 10, 80), c.click) << c.x;
    }
    EXPECT_EQ(TimeEditModel::PositionLeftEdge(12, 10, 80), 40);
    // The caret steps over the colons in both directions, 12 to 10 and 10 to 12, and stays put at
    // either end.
    const int lefts[][2] = {{9, 9}, {10, 9}, {12, 10}, {13, 12}, {15, 13}, {16, 15}};
    for (const auto& move : lefts) EXPECT_EQ(TimeEditModel::MoveLeft(move[0]), move[1]) << move[0];
    const int rights[][2] = {{9, 10}, {10, 12}, {12, 13}, {13, 15}, {15, 16}, {16, 16}};
    for (const auto& move : rights) EXPECT_EQ(TimeEditModel::MoveRight(move[0]), move[1]) << move[0];
}

TEST(TimeEditModelTest, SettingTypingAndStepping) {
    TimeEditModel model;
    EXPECT_EQ(model.Minimum(), 0);
    EXPECT_EQ(model.Maximum(), 86400);
    EXPECT_FALSE(model.SetValue(-5));  // no negatives: 0, unchanged
    // SetValue tells whether the value changed, not whether the input was in range: 99999 is cut
    // to 86400 and counts as a change, while setting 86400 again does not.
    EXPECT_TRUE(model.SetValue(99999));
    EXPECT_EQ(model.Value(), 86400);
    EXPECT_EQ(TimeEditModel::DisplayText(model.Value()), "--:--:--");
    EXPECT_FALSE(model.SetValue(86400));

    model.SetValue(45 * 60);
    // WithDigit, Stepped and WithMinusKey only return a new number of seconds. The model stays at
    // 45 minutes, so each of these lines starts from 00:45:00.
    EXPECT_EQ(model.WithDigit(12, 7), 55 * 60);  // 00:75:00 corrected
    EXPECT_EQ(model.WithDigit(16, 3), 45 * 60 + 3);
    EXPECT_EQ(model.WithDigit(9, 1), 10 * 3600 + 45 * 60);
    // A step counts in units of the digit under the caret: one minute at 13, ten minutes at 12,
    // ten hours at 9.
    EXPECT_EQ(model.Stepped(13, true), 46 * 60);
    EXPECT_EQ(model.Stepped(12, false), 35 * 60);
    EXPECT_EQ(model.Stepped(9, true), 10 * 3600 + 45 * 60);
    EXPECT_EQ(model.WithMinusKey(), 45 * 60);  // no negatives: stays positive

    model.SetNegativeAllowed(true);
    // -35998 is -9:59:58, the lowest value that can be displayed.
    model.SetRange(-35998, 86400);
    EXPECT_TRUE(model.SetValue(-3725));
    EXPECT_EQ(TimeEditModel::DisplayText(model.Value()), "-1:02:05");
    // For a negative value position 9 holds the minus sign, so neither a step nor a digit there
    // changes anything.
    EXPECT_EQ(model.Stepped(9, true), -3725);  // tens of hours: not for negative values
    EXPECT_EQ(model.WithDigit(9, 5), -3725);
    // The hour digit 1 becomes 3 while the 2:05 behind it, 125 seconds, and the sign stay.
    EXPECT_EQ(model.WithDigit(10, 3), -(3 * 3600 + 125));
    EXPECT_EQ(model.WithMinusKey(), 3725);
}

TEST(TimeEditModelTest, DragSteps) {
    TimeEditModel model;
    model.SetValue(600);  // 00:10:00
    // A drag works on the whole field, so even from the tens digit each step is one minute: 10 + 3
    // = 13. The result is held between 0 and 59 without a carry into the hours. No movement gives
    // no value, which spares the caller a needless change.
    const auto drag = model.BeginDrag(12);
    EXPECT_EQ(drag.start, 10);
    EXPECT_EQ(drag.low, 0);
    EXPECT_EQ(model.Dragged(drag, 3), std::optional<int32_t>(13 * 60));
    EXPECT_EQ(model.Dragged(drag, 0), std::nullopt);
    EXPECT_EQ(model.Dragged(drag, -50), std::optional<int32_t>(0));
    EXPECT_EQ(model.Dragged(drag, 80), std::optional<int32_t>(59 * 60));
    EXPECT_EQ(model.BeginDrag(10).high, 99);

    model.SetNegativeAllowed(true);
    model.SetRange(-35998, 86400);
    // The value is still 00:10:00. With nothing in the field above, minutes can pass through zero:
    // 10 - 12 gives -2 minutes. Seconds cannot, since the minutes hold 10, and hours stop at -9
    // because of the single digit left beside the sign.
    EXPECT_EQ(model.BeginDrag(13).low, -59);  // hours 0: minutes may go below zero
    EXPECT_EQ(model.Dragged(model.BeginDrag(13), -12), std::optional<int32_t>(-2 * 60));
    EXPECT_EQ(model.BeginDrag(16).low, 0);   // minutes not 0
    EXPECT_EQ(model.BeginDrag(9).low, -9);
}

TEST(TimeEditModelTest, PasteTakesOnlyTheDisplayLayout) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // The first eight characters decide, and text after them is ignored. 75 minutes are not
    // corrected here but counted in full, 75 * 60 = 4500. Too short a text, other separators,
    // dashes and a full-width digit give no value.
    const Case cases[] = {
        {"12:34:56", 45296},        {"-1:02:05", -3725},       {"00:75:00", 4500},  // digits in place: taken
        {"12:34:56 and more", 45296},
        {"1a:00:00", std::nullopt}, {"--:--:--", std::nullopt}, {"12:34:5", std::nullopt},
        {"12-34-56", std::nullopt}, {"", std::nullopt},          {"-x:00:00", std::nullopt},
        {"１2:34:56", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeEditModel::Pasted(QString::fromUtf8(c.text)), c.value) << c.text;
}

// An editor in a shown owner that records its notices.
class TimeEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.resize(300, 100);
        editor.setGeometry(10, 10, 180, 36);
        editor.SetDlgCtrlID(77);
        other.setGeometry(10, 60, 50, 20);
        owner.show();
        // Keyboard focus needs an active window; without it the checks on hasFocus could not hold.
        QApplication::setActiveWindow(&owner);
    }
    // Checks each notice as it unpacks it: the control id in the low word, the code in the high
    // word, the editor's address in lParam. Clearing the record makes each call return only what
    // came since the last one.
    std::vector<int> Codes() {
        std::vector<int> codes;
        for (const auto& seen : owner.seen) {
            EXPECT_EQ(seen.wParam & 0xFFFF, 77u);
            EXPECT_EQ(seen.lParam, reinterpret_cast<LPARAM>(&editor));
            codes.push_back(int(seen.wParam >> 16));
        }
        owner.seen.clear();
        return codes;
    }
    QPoint At(int position) const {
        const QRect text = editor.TextRect();
        // Two pixels inside the left edge, so that the point belongs to this character and not to
        // its neighbour.
        return {TimeEditModel::PositionLeftEdge(position, text.left(), text.width()) + 2, text.center().y()};
    }

    // The owner is declared first and so destroyed last. The children detach themselves before
    // that; otherwise Qt's parent would delete members it does not own.
    uitest::RecordingReceiver owner{WM_COMMAND};
    CTimeEditor editor{&owner};
    QWidget other{&owner};
};

TEST_F(TimeEditorTest, TypingDigitsFromTheFirstPosition) {
    EXPECT_EQ(editor.DisplayText(), "00:00:00");
    QTest::mouseClick(&editor, Qt::LeftButton, {}, At(9));
    EXPECT_TRUE(editor.hasFocus());
    EXPECT_EQ(editor.CaretPosition(), 9);
    EXPECT_EQ(Codes(), std::vector<int>{TEN_SETFOCUS});
    // The caret moves on after each digit and skips the colons, so six keys fill all three fields.
    // After the last digit it stays at 16.
    QTest::keyClicks(&editor, "123045");
    EXPECT_EQ(editor.DisplayText(), "12:30:45");
    EXPECT_EQ(editor.GetTime(), 12 * 3600 + 30 * 60 + 45);
    EXPECT_EQ(editor.CaretPosition(), 16);
    // "0" typed over the minutes' zero changes nothing: one notice only.
    const std::vector<int> changed{TEN_CHANGING, TEN_CHANGING, TEN_CHANGE, TEN_CHANGED};
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i)
        for (int code : (i == 3 ? std::vector<int>{TEN_CHANGING} : changed)) expected.push_back(code);
    EXPECT_EQ(Codes(), expected);

    // The letter O sets the time to zero, with a single changing notice this time. Return leaves
    // the value alone and is reported the way Tab is.
    QTest::keyClick(&editor, Qt::Key_O);
    EXPECT_EQ(editor.GetTime(), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{TEN_CHANGING, TEN_CHANGE, TEN_CHANGED}));
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(Codes(), (std::vector<int>{TEN_CHANGING, TEN_TAB}));
}

TEST_F(TimeEditorTest, DragUpOnTheMinutes) {
    editor.SetTime(600);
    const QPoint start = At(12);
    QTest::mousePress(&editor, Qt::LeftButton, {}, start);
    // Throws away the notices caused by the press, so that the list below holds those of the drag
    // alone.
    Codes();
    // Moving up raises the value, and 35 pixels make three steps, 10 to 13 minutes. They arrive as
    // one change, and the release adds no notice.
    QTest::mouseMove(&editor, start - QPoint(0, 35));
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, start - QPoint(0, 35));
    EXPECT_EQ(editor.DisplayText(), "00:13:00");
    EXPECT_EQ(Codes(), (std::vector<int>{TEN_CHANGING, TEN_CHANGE, TEN_CHANGED}));
}

TEST_F(TimeEditorTest, ReadOnlyIgnoresAClickAndTellsTab) {
    editor.SetStyleBits(TES_READONLY);
    EXPECT_FALSE(editor.hasFocus());  // switching read-only on takes the focus away
    Codes();
    QTest::mouseClick(&editor, Qt::LeftButton, {}, At(12));
    EXPECT_FALSE(editor.hasFocus());
    // QTest hands the key straight to the editor, so it arrives even without focus and must be
    // turned away by the read-only style.
    QTest::keyClick(&editor, Qt::Key_5);
    EXPECT_EQ(editor.GetTime(), 0);
    QTest::keyClick(&editor, Qt::Key_Tab);
    // The list also proves that the click and the digit gave no notice at all, while Tab is still
    // reported in read-only mode.
    EXPECT_EQ(Codes(), (std::vector<int>{TEN_CHANGING, TEN_TAB}));
    // WM_COMMAND 0xFF01 toggles it back.
    SendAppMessage(editor, WM_COMMAND, kTimeEditToggleReadOnly, 0);
    EXPECT_EQ(editor.GetStyleBits() & TES_READONLY, 0);
}

TEST_F(TimeEditorTest, CopyAndPasteKeepTheValue) {
    editor.SetTime(45296);
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "12:34:56");
    // A different value is set first, so that the paste has something to change back.
    editor.SetTime(5);
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.GetTime(), 45296);
    // Text in the wrong layout leaves the old time standing instead of clearing it.
    QApplication::clipboard()->setText("1a:00:00");
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.GetTime(), 45296);
    QTest::keyClick(&editor, Qt::Key_V);  // without Ctrl: swallowed
    EXPECT_EQ(editor.GetTime(), 45296);
}

TEST_F(TimeEditorTest, MessagesAndDataExchange) {
    editor.SetStyleBits(TES_NEGATIVE);
    editor.SetRange(-35998, 86400);
    // The signed number of seconds travels in lParam. The negative style and the wider range have
    // to be in place first, or the value would not be kept as it is.
    EXPECT_EQ(SendAppMessage(editor, WM_TIMEEDIT_VALUE, 2, -3725), 0);
    EXPECT_EQ(editor.DisplayText(), "-1:02:05");
    int32_t value = 0;
    // With true the editor's time goes into the variable, with false the variable goes into the
    // editor.
    ExchangeTime(editor, true, value);
    EXPECT_EQ(value, -3725);
    value = 61;
    ExchangeTime(editor, false, value);
    EXPECT_EQ(editor.GetTime(), 61);
    // Formatting drops the sign, unlike the display, which showed "-1:02:05" for the same value.
    EXPECT_EQ(CTimeEditor::FormatTime(-3725), "01:02:05");
    EXPECT_TRUE(editor.testAttribute(Qt::WA_InputMethodEnabled) == false);
}

TEST_F(TimeEditorTest, FontFillsTheWindowAndTheTextIsDrawn) {
    const QRect text = editor.TextRect();
    EXPECT_GE(text.height(), 36 * 8 / 9);
    // Eight characters of 180 * 9 / 90 = 18 pixels make 144, with 8 pixels of leeway for the
    // font's rounding.
    EXPECT_NEAR(text.width(), 8 * (180 * 9 / 90), 8);
    editor.SetTime(45296);
    const QImage grab = editor.grab().toImage();
    // The picture is saved only when the variable names a directory; the checks do not depend on
    // it.
    if (qEnvironmentVariableIsSet("UI_GRAB_DIR")) grab.save(qEnvironmentVariable("UI_GRAB_DIR") + "/time_editor.png");
    // Counting dark pixels shows that text was drawn without tying the test to the exact shapes of
    // a font.
    int dark = 0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x) dark += qGray(grab.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100);
}

}  // namespace
