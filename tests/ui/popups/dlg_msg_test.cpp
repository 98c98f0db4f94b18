// The countdown message box: lines, icons, buttons, the countdown and its
// results, ticked by hand.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/core/folders.h"
#include "tests/support/test_home.h"
#include "tests/ui/ui_test_support.h"
#include "ui/popups/dlg_msg.h"
#include "ui/popups/message_box.h"
#include "ui/popups/wnd_popo_title.h"

namespace {

// Tests the countdown message box from its static helpers up to the open window. Line splitting,
// measuring and the icon path are checked without a box; the other tests set type and text, call
// Create and open, and then act on the box. The countdown is driven by calling OnTimer directly,
// so thirty seconds pass without waiting, and the outcome is read from the box's visibility and
// result.
class DlgMsgTest : public uitest::UiTest {};

TEST(DlgMsgLinesTest, SplitLines) {
    struct Case {
        QString text;
        int length;
        QStringList lines;
    };
    // A break at the very start gives an empty first line, but breaks that follow one another
    // later count as one, so "a\r\n\r\nb" gives two lines and not three. The length limits what is
    // read: 2 characters of "abc" give "ab", and 0 gives no line at all.
    const Case cases[] = {
        {"a\r\nb", 4, {"a", "b"}},
        {"a\nb\n", 5, {"a", "b"}},
        {"\nb", 2, {"", "b"}},
        {"a\r\n\r\nb", 6, {"a", "b"}},
        {"one line", 8, {"one line"}},
        {"abc", 2, {"ab"}},
        {"", 3, {}},
        {"abc", 0, {}},
        {"\r\n", 2, {""}},
    };
    for (const Case& c : cases) {
        // The entry already in the list shows that SplitLines appends and does not clear what the
        // caller passed.
        QStringList lines{"kept"};
        CDlgMsg::SplitLines(c.text, c.length, lines);
        EXPECT_EQ(lines, QStringList{"kept"} + c.lines) << c.text.toStdString();
    }
    const SIZE measured = CDlgMsg::MeasureLines({"", "wide text", "w"});
    EXPECT_GT(measured.cx, CDlgMsg::MeasureLines({"w"}).cx);
    EXPECT_GT(measured.cy, 0);
    EXPECT_EQ(CDlgMsg::MeasureLines({""}).cx, 0);
}

TEST_F(DlgMsgTest, IconByType) {
    struct Case {
        int type;
        const char* icon;
    };
    // A type with no icon flag, and one with the information and warning flags merged, both get
    // info.bmp.
    const Case cases[] = {
        {MB_ICONINFORMATION, "info.bmp"}, {MB_ICONWARNING, "warning.bmp"}, {MB_ICONERROR, "error.bmp"},
        {MB_ICONQUESTION, "question.bmp"}, {MB_OK, "info.bmp"}, {MB_ICONINFORMATION | MB_ICONWARNING, "info.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgMsg::GetIconPath(c.type), uitest::ThemeRoot() + "msgbox/" + c.icon) << c.type;
}

TEST_F(DlgMsgTest, ButtonsCaptionsAndCountdown) {
    struct Case {
        int type;
        bool question;
        QString ok, cancel;
        bool twoButtons;
        int countdownEnd;
    };
    // MB_YESNOCANCEL shows two buttons here, Yes and No, just like MB_YESNO. For MB_OK the second
    // button still has its caption but stays hidden.
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, true, "11117", "11118", true, IDNO},
        {MB_YESNOCANCEL, true, "11117", "11118", true, IDNO},
        {MB_OKCANCEL | MB_ICONWARNING, false, "10001", "10003", true, IDCANCEL},
        {MB_OK | MB_ICONERROR, false, "10001", "10003", false, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CDlgMsg box;
        box.SetType(c.type);
        box.SetText("Line one\r\nLine two");
        box.SetText(QString());  // null: unchanged
        ASSERT_TRUE(box.Create());
        box.open();
        EXPECT_EQ(box.IsQuestion(), c.question);
        EXPECT_EQ(box.MessageLabel()->text(), "Line one\nLine two");
        EXPECT_FALSE(box.IconLabel()->pixmap().isNull());
        EXPECT_EQ(box.IconLabel()->geometry(), QRect(50, box.height() / 2 - 35, 45, 45));
        EXPECT_EQ(box.OkButton()->Caption(), c.ok);
        EXPECT_EQ(box.CancelButton()->Caption(), c.cancel);
        EXPECT_EQ(box.CancelButton()->isVisible(), c.twoButtons);
        // The countdown sits on the refusing button when there are two, so a box nobody answers
        // ends in No or Cancel; a lone OK ends in IDOK.
        EXPECT_EQ(box.CountdownButton(), c.twoButtons ? box.CancelButton() : box.OkButton());
        // 69 x 22, bottoms 12 up, around the centre.
        const int centre = (box.width() + 4) / 2;
        // With a width of 300 the centre is 152: OK starts at 80 and ends before 149, and the
        // second button starts at 155, which leaves a gap of 6. A lone OK starts at 118. The 34 is
        // the height of 22 plus the 12 below.
        EXPECT_EQ(box.OkButton()->geometry(),
                  QRect(c.twoButtons ? centre - 72 : centre - 34, box.height() - 34, 69, 22));
        if (c.twoButtons) {
            EXPECT_EQ(box.CancelButton()->geometry(), QRect(centre + 3, box.height() - 34, 69, 22));
        }
        EXPECT_TRUE(box.CountdownTimer().isActive());
        EXPECT_EQ(box.CountdownTimer().interval(), 1000);
        // No change before the first tick; then the seconds left.
        const QString caption = box.CountdownButton()->Caption();
        // A tick with another timer's id must not count down.
        box.OnTimer(CDlgMsg::kCountdownTimerId + 1);
        EXPECT_EQ(box.CountdownButton()->Caption(), caption);
        box.OnTimer(CDlgMsg::kCountdownTimerId);
        EXPECT_EQ(box.CountdownButton()->Caption(), caption + "(29)");
        // Ticks 2 to 29 leave one second, so the box is still open; the thirtieth tick closes it.
        for (int tick = 2; tick < 30; ++tick) box.OnTimer(CDlgMsg::kCountdownTimerId);
        EXPECT_TRUE(box.isVisible());
        box.OnTimer(CDlgMsg::kCountdownTimerId);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), c.countdownEnd);
        EXPECT_FALSE(box.CountdownTimer().isActive());
    }
}

TEST_F(DlgMsgTest, ButtonsAndKeysResults) {
    struct Case {
        int type;
        int ok, cancel;
    };
    const Case cases[] = {{MB_YESNO, IDYES, IDNO}, {MB_OKCANCEL, IDOK, IDCANCEL}, {MB_OK, IDOK, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each action closes the box, so every run builds a new one and hands back its result.
        const auto run = [&](auto act) {
            CDlgMsg box;
            box.SetType(c.type);
            box.SetText("?");
            box.Create();
            box.open();
            act(box);
            EXPECT_FALSE(box.isVisible());
            return box.result();
        };
        EXPECT_EQ(run([](CDlgMsg& b) { QTest::mouseClick(b.OkButton(), Qt::LeftButton); }), c.ok);
        EXPECT_EQ(run([](CDlgMsg& b) { QTest::keyClick(&b, Qt::Key_Return); }), c.ok);
        // For MB_OK, Escape and the exit button give IDCANCEL although no Cancel button is shown,
        // unlike the countdown, which gives IDOK.
        EXPECT_EQ(run([](CDlgMsg& b) { QTest::keyClick(&b, Qt::Key_Escape); }), c.cancel);
        EXPECT_EQ(run([](CDlgMsg& b) { QTest::mouseClick(b.TitleBar()->ExitButton(), Qt::LeftButton); }),
                  c.cancel);
        if (c.type != MB_OK) {
            EXPECT_EQ(run([](CDlgMsg& b) { QTest::mouseClick(b.CancelButton(), Qt::LeftButton); }), c.cancel);
        }
    }
}

TEST_F(DlgMsgTest, MissingIconStillOpens) {
    const std::string program = testsupport::HomeRoot() + "/no_theme/";
    ASSERT_TRUE(core::MakeFolders(program, 0700));
    core::SetProgramFolderForTesting(program);
    // The settings are dropped and loaded again after the folder change, so that they are read
    // with the folder that has no theme. The same steps at the end put the usual folder back, once
    // the box is gone.
    CSetting::Release();
    CSetting::GetInstance()->Load(QStringList{QStringLiteral("CorvanePlayer")});
    {
        CDlgMsg box;
        box.SetType(MB_ICONWARNING);
        box.SetText("No icon");
        ASSERT_TRUE(box.Create());
        box.open();
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(box.IconLabel()->pixmap().isNull());
        EXPECT_EQ(box.OkButton()->size(), QSize(69, 22));
    }
    core::SetProgramFolderForTesting("");
    CSetting::Release();
    CSetting::GetInstance()->Load(QStringList{QStringLiteral("CorvanePlayer")});
}

}  // namespace
