// The playback control bar offscreen: its layout to the pixel, texts,
// toggles, posted commands, time entry and skin files.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "app/language.h"
#include "app/setting.h"
#include "foundation/time_format.h"
#include "tests/support/test_home.h"
#include "tests/ui/toolkit_test_support.h"
#include "tests/workspace/workspace_test_support.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/static_progress.h"
#include "ui/skin/wnd_static_io.h"
#include "workspace/wall/ctrl_bar_owner.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/base/player_messages.h"

namespace {

using uitest::MessageLog;
using uitest::Posted;
using workspacetest::PixelAt;

class FixedRateOwner : public CtrlBarOwner {
public:
    int rate = 0;
    int GetPlayRate() const override { return rate; }
};

// The bar's parent, receiving what the bar relays.
class BarParent : public QWidget, public MessageReceiver {
public:
    BarParent() : MessageReceiver(this) {
        OnMessage(WM_PLAYER_CTRLBAR_RELAY, [this](AppMessage& m) {
            relayed.push_back({m.Message(), m.WParam(), m.LParam()});
            return LRESULT(0);
        });
    }
    std::vector<Posted> relayed;
};

QRect Geometry(const QWidget* w) { return w->geometry(); }

class DlgCtrlBarTest : public workspacetest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        parent_.resize(1000, 69);
        bar_ = new CDlgCtrlBar(&parent_);
        bar_->setGeometry(0, 0, 800, 69);
        parent_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
    }
    QString Text(LanguageTextId id) { return CLanguage::GetString(id); }

    BarParent parent_;
    CDlgCtrlBar* bar_ = nullptr;
};

TEST_F(DlgCtrlBarTest, LaidOutToThePixelAtTwoWidths) {
    for (int width : {800, 1000}) {
        SCOPED_TRACE(width);
        bar_->resize(width, 69);
        const int rowTop = 69 - 32;
        const int expectedX[CDlgCtrlBar::kSlotCount] = {6,   38,  70,  102, 134, 166, 198, 230, 267, 299, 331, 363,
                                                        395, 432, 464, 496, 528, 560, 592, 629, 661, 693, 725, 757};
        for (int slot = 0; slot < CDlgCtrlBar::kSlotCount; ++slot) {
            EXPECT_EQ(Geometry(bar_->SlotWindow(slot)), QRect(expectedX[slot], rowTop, 30, 30)) << slot;
        }
        const int separators[3] = {262, 427, 624};
        for (int i = 0; i < 3; ++i) {
            const RECT s = bar_->SeparatorRect(i);
            EXPECT_EQ(QRect(s.left, s.top, s.right - s.left, s.bottom - s.top), QRect(separators[i], 27, 3, 40));
        }
        EXPECT_EQ(Geometry(bar_->SeekBar()), QRect(10, 22, width - 124, 12));
        EXPECT_EQ(Geometry(bar_->Button(CDlgCtrlBar::kSound)), QRect(10 + width - 124 + 16, 15, 15, 14));
        EXPECT_EQ(Geometry(bar_->VolumeBar()), QRect(width - 77, 21, 61, 9));

        // The time row from x = 10 without gaps.
        int x = 10;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 bar_->Label(CDlgCtrlBar::kTimeLabel), bar_->Edit(CDlgCtrlBar::kHourEdit),
                 bar_->Label(CDlgCtrlBar::kHourLabel), bar_->Edit(CDlgCtrlBar::kMinuteEdit),
                 bar_->Label(CDlgCtrlBar::kMinuteLabel), bar_->Edit(CDlgCtrlBar::kSecondEdit),
                 bar_->Label(CDlgCtrlBar::kSecondLabel), bar_->Button(CDlgCtrlBar::kJump)}) {
            EXPECT_EQ(w->x(), x);
            EXPECT_EQ(w->y(), 1);
            x += w->width();
        }
        EXPECT_EQ(bar_->TimeTextRect().left, x + 40);
        EXPECT_EQ(bar_->TimeTextRect().right, width);
        EXPECT_EQ(bar_->RateTextRect().left, x + 10);
        EXPECT_EQ(bar_->RateTextRect().bottom, 14);
    }
    for (int id : {1333, 1325, 1329, 1330, 1331}) {
        QWidget* w = id == 1333 ? static_cast<QWidget*>(bar_->Edit(id)) : bar_->Label(id);
        EXPECT_FALSE(w->isVisible()) << id;
    }
    for (int id : {1334, 1335, 1146, 1147, 1150, 1151}) EXPECT_FALSE(bar_->Button(id)->isVisible()) << id;
    for (int id : {1336, 1337, 1338, 1339, 1340}) {
        bar_->Lamp(id)->SetState(true);
        EXPECT_FALSE(bar_->Lamp(id)->isVisible()) << id;
    }
}

TEST_F(DlgCtrlBarTest, RateTimeAndRangeTexts) {
    EXPECT_EQ(bar_->PositionText(), "00:00/00:00");
    EXPECT_EQ(bar_->RangeText(), "");
    EXPECT_EQ(bar_->ClockText(), "");
    EXPECT_EQ(bar_->RateText(), "1X");

    FixedRateOwner owner;
    const struct {
        int rate;
        const char* text;
    } kRates[] = {{0, "1X"}, {2, "4X"}, {-1, "-2X"}, {8, "256X"}, {-8, "-256X"}};
    bar_->SetOwner(&owner);
    for (const auto& c : kRates) {
        owner.rate = c.rate;
        bar_->UpdateRateText();
        EXPECT_EQ(bar_->RateText(), c.text);
    }
    bar_->SetOwner(nullptr);
    bar_->UpdateRateText();
    EXPECT_EQ(bar_->RateText(), "1X");

    SYSTEMTIME start{};
    start.wYear = 2024;
    start.wMonth = 3;
    start.wDay = 5;
    start.wHour = 23;
    start.wMinute = 30;
    bar_->SetFileTime(start, 3600);
    EXPECT_EQ(bar_->RangeText(), "2024-03-05 23:30:00--00:30:00");
    EXPECT_EQ(bar_->ClockText(), "2024-03-05 23:30:00");
    bar_->SetFileTime(start, 7200);
    bar_->SetPlayTime(3725);
    EXPECT_EQ(bar_->PositionText(), "01:02:05/02:00:00");
    EXPECT_EQ(bar_->ClockText(), "2024-03-06 00:32:05");

    // Past 2038 the sum stays right.
    start.wYear = 2040;
    bar_->SetFileTime(start, 7200);
    bar_->SetPlayTime(3725);
    EXPECT_EQ(bar_->ClockText(), "2040-03-06 00:32:05");

    // A list that empties takes the recording's texts away.
    bar_->ClearFileTime();
    EXPECT_EQ(bar_->RangeText(), "");
    EXPECT_EQ(bar_->ClockText(), "");
    EXPECT_EQ(bar_->PositionText(), "00:00/00:00");
}

TEST_F(DlgCtrlBarTest, PlayTimeRepaintsOnlyTheTimeText) {
    uitest::PaintSpy spy(*bar_);
    spy.Take();
    bar_->SetPlayTime(5);
    const std::vector<QRegion> painted = spy.Take();
    ASSERT_EQ(painted.size(), 1u);
    const RECT t = bar_->TimeTextRect();
    EXPECT_EQ(painted[0], QRegion(t.left, t.top, t.right - t.left, t.bottom - t.top));
    bar_->UpdateRateText();
    const std::vector<QRegion> rate = spy.Take();
    ASSERT_EQ(rate.size(), 1u);
    const RECT r = bar_->RateTextRect();
    EXPECT_EQ(rate[0], QRegion(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

// Within 8 per channel: the stretched background is filtered.
bool Near(COLORREF a, COLORREF b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
    }
    return true;
}

QImage FileImage(const char* name) {
    return QImage(CSetting::GetInstance()->GetThemeFolder() + "play_ctrl_bar/" + name).convertToFormat(
        QImage::Format_RGB32);
}

// The button's face against a generated picture, at its centre.
bool ShowsPicture(CCxButton* button, const char* name) {
    const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage file = FileImage(name).scaled(face.size());
    const QPoint centre(face.width() / 2, face.height() / 2);
    return face.pixel(centre) == file.pixel(centre) && face.pixel(4, 4) == file.pixel(4, 4);
}

TEST_F(DlgCtrlBarTest, TogglesSwitchImagesAndTooltips) {
    CCxButton* play = bar_->Button(CDlgCtrlBar::kPlay);
    CCxButton* back = bar_->Button(CDlgCtrlBar::kBackward);
    CCxButton* sound = bar_->Button(CDlgCtrlBar::kSound);
    EXPECT_TRUE(ShowsPicture(play, "play.jpg"));
    EXPECT_EQ(play->toolTip(), Text(10006));
    EXPECT_EQ(back->toolTip(), Text(10039));
    EXPECT_TRUE(ShowsPicture(sound, "sound.jpg"));
    bar_->SetPlayButtonState(false);
    bar_->SetBackButtonState(false);
    bar_->SetSoundButtonState(false);
    EXPECT_TRUE(ShowsPicture(play, "pause.jpg"));
    EXPECT_FALSE(ShowsPicture(play, "play.jpg"));
    EXPECT_TRUE(ShowsPicture(back, "pause.jpg"));
    EXPECT_TRUE(ShowsPicture(sound, "sound_x.jpg"));
    EXPECT_EQ(play->toolTip(), Text(10007));
    EXPECT_EQ(back->toolTip(), Text(10007));
    EXPECT_EQ(sound->toolTip(), Text(10014));
    bar_->SetBackButtonState(true);
    EXPECT_TRUE(ShowsPicture(back, "playiback.jpg"));
    EXPECT_EQ(back->toolTip(), Text(10039));
    EXPECT_EQ(bar_->Button(CDlgCtrlBar::kForwardSecond)->toolTip(), Text(10045));
    EXPECT_FALSE(Text(10045).isEmpty());
}

TEST_F(DlgCtrlBarTest, ClicksPostTheirIdsOnceANotifyTargetIsSet) {
    MessageLog log({WM_PLAYER_CTRLBAR_CMD});
    std::vector<int> visible;
    for (int slot = 0; slot < 19; ++slot) {
        visible.push_back(static_cast<CCxButton*>(bar_->SlotWindow(slot))->GetDlgCtrlID());
    }
    visible.push_back(CDlgCtrlBar::kSound);
    visible.push_back(CDlgCtrlBar::kJump);
    for (int id : visible) QTest::mouseClick(bar_->Button(id), Qt::LeftButton);
    EXPECT_TRUE(log.Take().empty());

    bar_->SetNotifyWnd(log.Target());
    std::vector<Posted> expected;
    for (int id : visible) {
        QTest::mouseClick(bar_->Button(id), Qt::LeftButton);
        expected.push_back({WM_PLAYER_CTRLBAR_CMD, WPARAM(id), 0});
    }
    bar_->PostTimeLabelCommand();
    expected.push_back({WM_PLAYER_CTRLBAR_CMD, WPARAM(CDlgCtrlBar::kTimeLabel), 0});
    EXPECT_EQ(log.Take(), expected);

    PostAppMessage(bar_->Target(), WM_PLAYER_CTRLBAR_RELAY, 7, -3);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(parent_.relayed, (std::vector<Posted>{{WM_PLAYER_CTRLBAR_RELAY, 7, -3}}));
}

TEST(CtrlBarRateFactor, IndexesZeroToEightLowByteOnly) {
    const int kFactors[] = {1, 2, 4, 6, 8, 10, 20, 30, 32};
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(CDlgCtrlBar::RateFactor(i), kFactors[i]);
    EXPECT_EQ(CDlgCtrlBar::RateFactor(9), 1);
    EXPECT_EQ(CDlgCtrlBar::RateFactor(0x103), 6);
    EXPECT_EQ(CDlgCtrlBar::RateFactor(-1), 1);
}

class DlgCtrlBarEntryTest : public DlgCtrlBarTest {
protected:
    void SetUp() override {
        DlgCtrlBarTest::SetUp();
        parent_.activateWindow();
        bar_->SetNotifyWnd(log_.Target());
    }
    QLineEdit* Edit(int id) { return bar_->Edit(id); }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (int id : {1326, 1327, 1328, 1333}) texts.push_back(Edit(id)->text().toStdString());
        return texts;
    }
    void TypeInto(int id, const char* text) {
        Edit(id)->setFocus();
        Edit(id)->selectAll();
        QTest::keyClicks(Edit(id), text);
    }

    MessageLog log_{WM_PLAYER_CTRLBAR_CMD};
};

const Posted kJumpPosted{WM_PLAYER_CTRLBAR_CMD, WPARAM(CDlgCtrlBar::kJump), 0};

TEST_F(DlgCtrlBarEntryTest, TwoDigitsMoveOnAndOutOfRangeIsClamped) {
    TypeInto(1326, "1");
    EXPECT_TRUE(Edit(1326)->hasFocus());
    QTest::keyClicks(Edit(1326), "2");
    EXPECT_TRUE(Edit(1327)->hasFocus());
    EXPECT_EQ(Edit(1327)->selectedText(), "0");

    TypeInto(1327, "99");
    EXPECT_EQ(bar_->Minute(), 59);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0", "59", "0", "1"}));
    EXPECT_TRUE(Edit(1328)->hasFocus());
    EXPECT_TRUE(log_.Take().empty());

    TypeInto(1326, "12");
    TypeInto(1327, "34");
    TypeInto(1328, "00");
    EXPECT_EQ(log_.Take(), std::vector<Posted>{kJumpPosted});
    EXPECT_EQ(bar_->Hour(), 12);
    EXPECT_EQ(bar_->Minute(), 34);
    EXPECT_EQ(bar_->Second(), 0);
    EXPECT_TRUE(bar_->Button(CDlgCtrlBar::kJump)->hasFocus());
}

TEST_F(DlgCtrlBarEntryTest, EnterMovesOnOrJumpsAndNothingClosesTheBar) {
    TypeInto(1326, "7");
    QTest::keyClick(Edit(1326), Qt::Key_Return);
    EXPECT_TRUE(Edit(1327)->hasFocus());
    EXPECT_TRUE(log_.Take().empty());
    QTest::keyClick(Edit(1327), Qt::Key_Return);
    EXPECT_TRUE(Edit(1328)->hasFocus());
    QTest::keyClick(Edit(1328), Qt::Key_Enter);
    EXPECT_EQ(log_.Take(), std::vector<Posted>{kJumpPosted});
    EXPECT_EQ(bar_->Hour(), 7);

    QTest::keyClick(bar_->Button(CDlgCtrlBar::kStop), Qt::Key_Return);
    QTest::keyClick(Edit(1326), Qt::Key_Escape);
    QTest::keyClick(bar_, Qt::Key_Escape);
    EXPECT_TRUE(log_.Take().empty());
    EXPECT_TRUE(bar_->isVisible());

    // An emptied minute edit stops the read-back there: the minute stays.
    TypeInto(1327, "12");
    Edit(1327)->clear();
    TypeInto(1326, "5");
    QTest::keyClick(Edit(1328), Qt::Key_Return);
    EXPECT_EQ(log_.Take(), std::vector<Posted>{kJumpPosted});
    EXPECT_EQ(bar_->Minute(), 0);
    EXPECT_EQ(bar_->Hour(), 7);
    Edit(1327)->setText("3");
    EXPECT_TRUE(bar_->ReadBack());
    EXPECT_EQ(bar_->Minute(), 3);
    EXPECT_EQ(bar_->Hour(), 5);
}

TEST_F(DlgCtrlBarEntryTest, HiddenSkipButtonsReadTheEditsBackBeforePosting) {
    {
        const QSignalBlocker quiet(Edit(1328));
        Edit(1328)->setText("42");
    }
    bar_->Button(CDlgCtrlBar::kSeekFast)->click();
    EXPECT_EQ(bar_->Second(), 42);
    Edit(1333)->setText("201");
    EXPECT_FALSE(bar_->ReadBack());
    bar_->Button(CDlgCtrlBar::kSeekSlow)->click();
    EXPECT_EQ(log_.Take(), (std::vector<Posted>{{WM_PLAYER_CTRLBAR_CMD, WPARAM(CDlgCtrlBar::kSeekFast), 0},
                                                {WM_PLAYER_CTRLBAR_CMD, WPARAM(CDlgCtrlBar::kSeekSlow), 0}}));
    EXPECT_EQ(bar_->GetSkipStep(), 0);
}

TEST_F(DlgCtrlBarTest, SkinFilesAndTheGrab) {
    const char* kBmp[] = {"ctrl_bk_left.bmp",     "ctrl_bk_mid.bmp",        "ctrl_bk_right.bmp",
                          "progress.bmp",         "progress_sel.bmp",       "slider_sound.bmp",
                          "slider_sound_sel.bmp", "slider_sound_thumb.bmp", "seekfast.bmp",
                          "seekslow.bmp"};
    const QString folder = CSetting::GetInstance()->GetThemeFolder();
    for (const char* name : kBmp) {
        QFile file(folder + "play_ctrl_bar/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(file.read(2), "BM") << name;
    }
    const char* kOthers[] = {"report.JPG", "ctrl_separator.jpg", "goplay_sel.jpg", "alarm1-on.png", "right.png",
                             "seekfast_sel.jpg", "sound_x.jpg", "stop_record_sel.jpg", "wnd_42.jpg"};
    for (const char* name : kOthers) EXPECT_FALSE(FileImage(name).isNull()) << name;
    EXPECT_FALSE(QImage(folder + "video_bk.jpg").isNull());
    QFile jpeg(folder + "play_ctrl_bar/report.JPG");
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_EQ(jpeg.read(2), "\xFF\xD8");

    bar_->SetPlayTime(65);
    const QImage image = bar_->grab().toImage();
    image.save(QString::fromStdString(testsupport::HomeRoot() + "/ctrl_bar.png"));
    const QImage mid = QImage(folder + "play_ctrl_bar/ctrl_bk_mid.bmp");
    EXPECT_TRUE(Near(PixelAt(image, 400, 60), PixelAt(mid, 0, 60)));
    const QImage separator = FileImage("ctrl_separator.jpg");
    for (int i = 0; i < 3; ++i) {
        const RECT s = bar_->SeparatorRect(i);
        EXPECT_EQ(PixelAt(image, s.left + 1, s.top + 20), PixelAt(separator, 1, 20)) << i;
    }
    // Each hidden label's text drawn in its rectangle.
    for (int id : {1325, 1329, 1330, 1331}) {
        const QRect r = bar_->Label(id)->geometry();
        // A pixel of the blue text colour, not of the grey ground.
        bool text = false;
        for (int y = r.top(); y <= r.bottom() && !text; ++y) {
            for (int x = r.left(); x <= r.right() && !text; ++x) {
                const QRgb pixel = image.pixel(x, y);
                text = qBlue(pixel) >= 150 && qRed(pixel) < 120;
            }
        }
        EXPECT_TRUE(text) << id;
    }
}

}  // namespace
