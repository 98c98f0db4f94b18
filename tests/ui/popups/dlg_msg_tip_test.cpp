// The skinned message box: results and buttons by type, its picture and
// text, the modal run, and the routing of AppMessageBox.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <thread>

#include "platform/gui/dc.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/ui/ui_test_support.h"
#include "ui/layout/window_placement.h"
#include "ui/popups/app_message_box.h"
#include "ui/skin/cx_button.h"
#include "ui/popups/dlg_msg_tip.h"
#include "ui/skin/img_base.h"
#include "ui/popups/message_box.h"
#include "ui/popups/wnd_popo_title.h"

namespace {

using uitest::Grab;
using uitest::PixelAt;

// Runs the skinned message box through clicks, keys and its modal loop, and checks results, button
// layout, painted text and the way AppMessageBox picks a box. Most tests create a CDlgMsgTip
// directly and inspect it while it is open; those that block in a modal call queue a timer
// beforehand to answer from inside the loop. The layout tests compare painted pixels with a box
// that has no message, so they do not depend on how the skin looks. The last test replaces real
// boxes with scripted answers and also calls from a worker thread.
constexpr int kStaysOpen = -1;
// Marks table entries where the No button is hidden, so there is no result to compare.
constexpr int kNotShown = -2;

enum class Action { Ok, EnterOnFocusedCancel, Space, Escape, Exit, No };

class MsgTipTest : public uitest::UiTest {};

TEST_F(MsgTipTest, ResultsByTypeAndAction) {
    struct Case {
        int type;
        // OK, Enter on the focused cancel (else OK), Space, Esc, exit, No.
        int results[6];
    };
    // Escape and the exit button give Cancel where the type has one, otherwise No, and OK for a
    // box with OK alone. Enter gives OK or Yes even while Cancel has the focus.
    const Case cases[] = {
        {MB_OK, {IDOK, IDOK, IDOK, IDOK, IDOK, kNotShown}},
        {MB_OKCANCEL, {IDOK, IDOK, IDOK, IDCANCEL, IDCANCEL, kNotShown}},
        {MB_YESNOCANCEL, {IDYES, IDYES, IDYES, IDCANCEL, IDCANCEL, IDNO}},
        {MB_YESNO, {IDYES, IDYES, IDYES, IDNO, IDNO, IDNO}},
        {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDOK, IDOK, IDCANCEL, IDCANCEL, kNotShown}},
        {MB_OK | MB_ICONWARNING, {IDOK, IDOK, IDOK, IDOK, IDOK, kNotShown}},
    };
    // The order has to match the columns of results, because the same index reads both.
    const Action actions[] = {Action::Ok,     Action::EnterOnFocusedCancel, Action::Space,
                              Action::Escape, Action::Exit,                 Action::No};
    for (const Case& c : cases) {
        for (int a = 0; a < 6; ++a) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " action " << a);
            CDlgMsgTip box(c.type);
            box.SetTexts("Message", "");
            ASSERT_TRUE(box.Create());
            box.open();
            // Set after opening, so that an action which fails to close the box leaves -1 behind
            // instead of a value that might pass for a button's id.
            box.setResult(kStaysOpen);
            switch (actions[a]) {
                case Action::Ok:
                    QTest::mouseClick(box.OkButton(), Qt::LeftButton);
                    break;
                case Action::EnterOnFocusedCancel: {
                    // Cancel is hidden for MB_OK and MB_YESNO, and the key then goes to OK.
                    QWidget* focused = box.CancelButton()->isVisible() ? box.CancelButton() : box.OkButton();
                    focused->setFocus();
                    QTest::keyClick(focused, Qt::Key_Return);
                    break;
                }
                case Action::Space:
                    QTest::keyClick(box.OkButton(), Qt::Key_Space);
                    break;
                case Action::Escape:
                    QTest::keyClick(&box, Qt::Key_Escape);
                    break;
                case Action::Exit:
                    QTest::mouseClick(box.TitleBar()->ExitButton(), Qt::LeftButton);
                    break;
                case Action::No:
                    EXPECT_EQ(box.NoButton()->isVisible(), c.results[a] != kNotShown);
                    // Inside the switch, continue belongs to the loop over the actions, so the
                    // result checks below are skipped.
                    if (c.results[a] == kNotShown) continue;
                    QTest::mouseClick(box.NoButton(), Qt::LeftButton);
                    break;
            }
            EXPECT_EQ(box.isVisible(), c.results[a] == kStaysOpen);
            EXPECT_EQ(box.result(), c.results[a]);
        }
    }
}

TEST_F(MsgTipTest, ButtonsCaptionsAndPlaces) {
    struct Case {
        int type;
        std::vector<QString> captions;  // left to right; OK first
        int gap;                        // 0: the lone OK, centred
    };
    // Button flags other than these four sets come down to a lone OK, as the last case shows with
    // MB_ABORTRETRYIGNORE.
    const Case cases[] = {
        {MB_OK, {"10001"}, 0},
        {MB_OKCANCEL, {"10001", "10003"}, 30},
        {MB_YESNOCANCEL, {"11117", "11118", "10003"}, 15},
        {MB_YESNO, {"11117", "11118"}, 30},
        {MB_ICONINFORMATION | MB_ABORTRETRYIGNORE, {"10001"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CDlgMsgTip box(c.type);
        ASSERT_TRUE(box.Create());
        box.show();
        std::vector<CCxTextButton*> shown;
        // Listed in the expected order from left to right, so the gap check below also proves that
        // order.
        for (CCxTextButton* button : {box.OkButton(), box.NoButton(), box.CancelButton()})
            if (button->isVisible()) shown.push_back(button);
        // Must stop the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(shown.size(), c.captions.size());
        EXPECT_EQ(box.OkButton()->GetDlgCtrlID(), IDOK);
        EXPECT_EQ(box.CancelButton()->GetDlgCtrlID(), IDCANCEL);
        EXPECT_EQ(box.NoButton()->GetDlgCtrlID(), IDNO);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i]->Caption(), c.captions[i]);
            EXPECT_EQ(shown[i]->size(), QSize(76, 24));
            EXPECT_EQ(shown[i]->geometry().bottom() + 1, box.height() - 12);
            if (i > 0) {
                // QRect::right() is the last pixel inside, hence the extra 1: a button at x 10
                // with width 76 has right 85, and with a gap of 30 the next starts at 116.
                EXPECT_EQ(shown[i]->x() - shown[i - 1]->geometry().right() - 1, c.gap);
            }
        }
        if (c.gap == 0) {
            EXPECT_EQ(shown[0]->x(), box.width() / 2 - 76 / 2);
        }
        // The row stays laid out when the box is resized.
        box.resize(box.width() + 40, box.height());
        QCoreApplication::processEvents();
        if (c.gap == 0) {
            EXPECT_EQ(shown[0]->x(), box.width() / 2 - 76 / 2);
        }
    }
}

TEST_F(MsgTipTest, PictureAndText) {
    // The picture drawn at (50, 70) over the white area.
    QImage expected(40, 40, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        // The same picture is drawn through the skin's own loader onto white, so the comparison
        // holds for whatever msg_tip.png contains. The inner block ends the drawing before the
        // image is used.
        gui::Dc dc(&expected);
        auto picture = CreateImgObject(1);
        picture->Load(uitest::DefaultTheme() + "msg_tip.png");
        picture->Draw(dc, 0, 0);
    }
    // Counts pixels darker than mid grey. The loops include the last row and column because
    // QRect's right and bottom lie inside the rectangle.
    const auto darkIn = [](const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) count += qGray(image.pixel(x, y)) < 128;
        return count;
    };
    CDlgMsgTip empty(MB_OK);
    ASSERT_TRUE(empty.Create());
    const QImage blank = Grab(empty);
    EXPECT_EQ(blank.copy(50, 70, 40, 40), expected);
    // Starts to the right of the picture and stops 20 pixels before the right edge and 60 above
    // the bottom, which keeps the frame and the buttons out of the count.
    const QRect textArea(100, 75, blank.width() - 120, blank.height() - 135);
    // The baseline: with no message the area has no dark pixel, so ink found there later comes
    // from the text.
    EXPECT_EQ(darkIn(blank, textArea), 0);
    CDlgMsgTip worded(MB_OK);
    worded.SetTexts("A message long enough to wrap onto a second line of the box", "Caption");
    ASSERT_TRUE(worded.Create());
    EXPECT_EQ(worded.windowTitle(), "Caption");
    const QImage text = Grab(worded);
    EXPECT_GT(darkIn(text, textArea), 0);
    // Wrapped: ink on a second line below the first line's height.
    EXPECT_GT(darkIn(text, QRect(100, 95, textArea.width(), 12)), 0);
}

// Where the message is drawn: the pixels that differ from a box of the same
// size without a message.
QRect MessageInk(CDlgMsgTip& box) {
    CDlgMsgTip blank(box.Type());
    EXPECT_TRUE(blank.Create());
    // Both pictures need the same size, since they are compared pixel by pixel and a long message
    // has made the first box larger.
    blank.resize(box.size());
    const QImage worded = Grab(box);
    const QImage plain = Grab(blank);
    // Starts empty and grows to enclose each differing pixel; it stays empty if no message was
    // painted, which the caller checks for.
    QRect ink;
    for (int y = 0; y < worded.height(); ++y)
        for (int x = 0; x < worded.width(); ++x)
            if (worded.pixel(x, y) != plain.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST_F(MsgTipTest, ALongMessageGrowsTheBoxAndStaysClearOfTheButtons) {
    const QString folder = "/media/operator/recorder-disk-2016/vehicle-0042/2016-03-05/channel-recordings/"
                           "second-half-of-the-day/archive-copy";
    struct Case {
        const char* name;
        int type;
        QString message;
        bool wider;  // a word wider than the template's column widens the box
    };
    // A path can wrap at its slashes and hyphens and so fits the column. With those removed it is
    // one unbreakable word, the one case where the box has to widen.
    const Case cases[] = {
        {"short", MB_OK, "No recordings.", false},
        {"long path", MB_OK, "The folder " + folder + " holds no recordings that the player can open.", false},
        {"long path, two buttons", MB_OKCANCEL, "Copy the recordings to " + folder + " now?", false},
        {"one long word", MB_OK, "Cannot open " + QString(folder).remove('/').remove('-'), true},
        {"six lines", MB_OK, "No recording was opened.\n" + folder + "/\n" + folder + "/", false},
    };
    // Never given a message, so its width is the one that the other boxes are measured against.
    CDlgMsgTip templateBox(MB_OK);
    ASSERT_TRUE(templateBox.Create());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgMsgTip box(c.type);
        box.SetTexts(c.message, "");
        ASSERT_TRUE(box.Create());
        box.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(box.width() > templateBox.width(), c.wider);
        const QRect ink = MessageInk(box);
        ASSERT_FALSE(ink.isEmpty());
        // Every line is drawn inside the box's margin and clear of the button
        // row, with the template's 24 pixels between.
        EXPECT_LE(ink.right(), box.width() - 20);
        const int buttonsTop = box.OkButton()->y();
        EXPECT_LE(ink.bottom(), buttonsTop - 24) << "buttons at " << buttonsTop;
        // The strips run along the grown box's edges, the lower one under every line.
        EXPECT_EQ(box.TitleBar()->geometry(), QRect(1, 1, box.width() - 2, 30));
        // One pixel is left free on every side for the frame: at a height of 200 the strip covers
        // rows 189 to 198 and row 199 stays clear.
        EXPECT_EQ(box.BottomStrip()->geometry(), QRect(1, box.height() - 11, box.width() - 2, 10));
        for (CCxTextButton* button : {box.OkButton(), box.CancelButton(), box.NoButton()}) {
            if (button->isVisible()) {
                EXPECT_FALSE(button->geometry().intersects(ink)) << button->GetDlgCtrlID();
            }
        }
    }
}

// A message taller than the screen: the box stops at the screen's height and
// the message scrolls in its column, above the buttons; a short one is drawn.
TEST_F(MsgTipTest, AMessageTallerThanTheScreenScrollsInItsColumn) {
    QStringList lines;
    for (int i = 1; i <= 200; ++i) lines << QString("Recording %1 could not be copied.").arg(i);
    CDlgMsgTip box(MB_OKCANCEL);
    box.SetTexts(lines.join('\n'), "");
    ASSERT_TRUE(box.Create());
    box.show();
    QCoreApplication::processEvents();
    EXPECT_LE(box.height(), placement::AvailableArea(&box).height());
    const auto* scroll = box.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isVisible());
    // A maximum above 0 means the text is taller than the visible part, so there really is
    // something to scroll.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_LT(scroll->geometry().bottom(), box.OkButton()->y());
    // The label holds the whole text, so nothing is cut off to make the box fit the screen.
    EXPECT_EQ(static_cast<const QLabel*>(scroll->widget())->text(), lines.join('\n'));

    CDlgMsgTip small(MB_OK);
    small.SetTexts("No recordings.", "");
    ASSERT_TRUE(small.Create());
    // The scroll area exists just for messages that need it; a short one has no such child.
    EXPECT_EQ(small.findChild<QScrollArea*>(), nullptr);
}

TEST_F(MsgTipTest, DoModalReturnsTheButtonsId) {
    CDlgMsgTip box(MB_YESNO);
    box.SetTexts("Go on?", "");
    // Queued before DoModal because that call blocks; the timer fires once its loop runs. Passing
    // the box as context drops both timers if the box is destroyed first.
    QTimer::singleShot(0, &box, [&box] { QTest::keyClick(box.OkButton(), Qt::Key_Return); });
    // Guard: a box that did not close ends the run all the same.
    QTimer::singleShot(5000, &box, [&box] { box.done(kStaysOpen); });
    EXPECT_EQ(box.DoModal(), IDYES);
}

TEST_F(MsgTipTest, YesNoCancelGoesToTheStandardBox) {
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        // The cast succeeds only for Qt's standard box, so seen proves which kind of box was
        // opened.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = true;
        box->button(QMessageBox::No)->click();
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    EXPECT_EQ(AppMessageBox("Save?", MB_YESNOCANCEL), IDNO);
    EXPECT_TRUE(seen);
    // Any other type is the skinned box.
    QTimer::singleShot(0, [] {
        // OnNo is called directly. For any other kind of box the cast gives null and nothing is
        // answered here.
        if (auto* box = dynamic_cast<CDlgMsgTip*>(QApplication::activeModalWidget())) box->OnNo();
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    // The icon flag alone moves the same set of buttons from the standard box to the skinned one.
    EXPECT_EQ(AppMessageBox("Save?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
}

TEST_F(MsgTipTest, ScriptedAnswersAreGivenAndRecorded) {
    using Question = testsupport::ScopedMessageBoxAnswers::Question;
    {
        // Answers are used up in order, one for each question that reaches the handler: "first",
        // "second" and "posted". The refused call takes none, so three are enough.
        testsupport::ScopedMessageBoxAnswers answers({IDNO, IDOK, IDOK});
        EXPECT_EQ(AppMessageBox("first", MB_YESNO), IDNO);
        EXPECT_EQ(AppMessageBox("second"), IDOK);
        // Off the user-interface thread: an OK box is posted and answered at
        // once; any other type is cancelled without a box.
        int fromWorker[2] = {0, 0};
        std::thread worker([&] {
            fromWorker[0] = AppMessageBox("posted", MB_OK | MB_ICONWARNING);
            fromWorker[1] = AppMessageBox("refused", MB_OKCANCEL);
        });
        // The main thread is blocked here and handles no events, so both worker calls have to
        // return without waiting for it; otherwise this would hang.
        worker.join();
        EXPECT_EQ(fromWorker[0], IDOK);
        EXPECT_EQ(fromWorker[1], IDCANCEL);
        // The box posted by the worker is handled only now, on this thread, which is why it comes
        // last in the recorded questions.
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.Questions(),
                  (std::vector<Question>{{"first", MB_YESNO}, {"second", MB_OK}, {"posted", MB_OK | MB_ICONWARNING}}));
        EXPECT_EQ(answers.Unused(), 0u);
    }
    // The scope restored the default handler.
    EXPECT_FALSE(SetMessageBoxHandler({}));
}

}  // namespace
