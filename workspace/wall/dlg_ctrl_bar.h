// The skinned playback control bar along the bottom of the video wall: the
// playback, layout and tool buttons, the seek and volume bars, the sound
// button, the edits for jumping to a time of day, the time and rate texts
// and five status lamps (laid out but kept hidden). It holds no playback
// logic: every button click is posted as its control id to the notify
// target, and the wall calls back to switch the toggles and set the texts.
// GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>

#include "app/language_text_id.h"
#include "foundation/cx_img.h"
#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"

class CCxButton;
class CStaticProgress;
class CWndStaticIO;
class CtrlBarOwner;
namespace gui {
class Dc;
}
class QLabel;
class QLineEdit;

class CDlgCtrlBar : public QWidget, public MessageReceiver {
public:
    // Control ids.
    enum : int {
        kPlay = 1115, kBackward = 1128, kForwardSecond = 1129, kStop = 1116, kSlow = 1145, kFast = 1144,
        kPriorSection = 1149, kNextSection = 1148, kCapture = 1119, kConvert = 1118, kConvertMany = 1152,
        kReport = 1120, kVideoAdjust = 1127, kWnd1 = 1122, kWnd2 = 1140, kWnd4 = 1123, kWnd42 = 1126,
        kWnd9 = 1124, kFullScreen = 1117, kSound = 1125, kJump = 1332, kSeekFast = 1334, kSeekSlow = 1335,
        kNextFrame = 1146, kPriorFrame = 1147, kStartRecord = 1150, kStopRecord = 1151,
        kHourEdit = 1326, kMinuteEdit = 1327, kSecondEdit = 1328, kSkipEdit = 1333,
        kTimeLabel = 1325, kHourLabel = 1329, kMinuteLabel = 1330, kSecondLabel = 1331,
        kLampAlarm1 = 1336, kLampAlarm2 = 1337, kLampLeft = 1339, kLampBrake = 1338, kLampRight = 1340,
        kSeekBar = 507, kVolumeBar = 502,
    };
    static constexpr COLORREF kTextColour = 0xFF3232;
    static constexpr int kSlotCount = 24;

    explicit CDlgCtrlBar(QWidget* parent = nullptr);
    ~CDlgCtrlBar() override;

    void SetNotifyWnd(const MessageTarget& target);
    // Null means rate 0.
    void SetOwner(CtrlBarOwner* owner) { owner_ = owner; }

    // Play images and tooltips when showPlay is set, else the pause ones.
    void SetPlayButtonState(bool showPlay);
    void SetBackButtonState(bool showPlay);
    void SetSoundButtonState(bool on);

    void SetFileTime(const SYSTEMTIME& start, int totalSeconds);
    // No recording: no range, no clock, the position and the seek knob at zero.
    void ClearFileTime();
    void SetPlayTime(int seconds);
    void UpdateRateText();
    // Skipping is not offered: always 0.
    int GetSkipStep() const { return 0; }

    // Reads the edits into the fields in the order minute, second, hour,
    // skip step; an empty edit or a skip step outside 1..200 stops there,
    // the fields before it keep their new values. False when it stopped.
    bool ReadBack();
    int Hour() const { return hour_; }
    int Minute() const { return minute_; }
    int Second() const { return second_; }
    int SkipStep() const { return skipStep_; }

    // Posts command 1325 to the notify target.
    void PostTimeLabelCommand();
    // The play-rate factor of a rate index 0..8 (low byte; others give 1).
    static int RateFactor(int index);

    CCxButton* Button(int id) const;
    CWndStaticIO* Lamp(int id) const;
    QLineEdit* Edit(int id) const;
    QLabel* Label(int id) const;
    CStaticProgress* SeekBar() const { return seekBar_; }
    CStaticProgress* VolumeBar() const { return volumeBar_; }
    // The window of a row slot 0..23: the buttons, then the lamps.
    QWidget* SlotWindow(int slot) const;
    // Where row slot 0..23 lies in a bar of client rectangle `client`, and
    // the slot of a button or lamp id (-1 for none).
    static RECT SlotRect(int slot, const RECT& client);
    static int SlotOf(int id);

    const RECT& TimeTextRect() const { return timeTextRect_; }
    const RECT& RateTextRect() const { return rateTextRect_; }
    const RECT& SeparatorRect(int index) const { return separatorRects_[index]; }
    const QString& PositionText() const { return positionText_; }
    const QString& RangeText() const { return rangeText_; }
    const QString& ClockText() const { return clockText_; }
    const QString& RateText() const { return rateText_; }

    // Lays the controls out in the client rectangle.
    void LayoutControls();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitControls();
    void InitToolTips();
    void DrawBar(gui::Dc& dc);
    void OnCommandButton(int id);
    void OnJump();
    void OnJumpEditChange(int id);
    void WriteBack();
    void SetButtonImages(int id, const char* normal, const char* pressed);
    void SetTip(int id, LanguageTextId text);
    QString BarFile(const char* name) const;

    CtrlBarOwner* owner_ = nullptr;
    MessageTarget notify_;
    std::map<int, CCxButton*> buttons_;
    std::map<int, CWndStaticIO*> lamps_;
    std::map<int, QLineEdit*> edits_;
    std::map<int, QLabel*> labels_;
    CStaticProgress* seekBar_ = nullptr;
    CStaticProgress* volumeBar_ = nullptr;
    CCxImg separator_;
    RECT clientRect_{};
    RECT timeTextRect_{};
    RECT rateTextRect_{};
    RECT separatorRects_[3]{};
    QString positionText_ = QStringLiteral("00:00/00:00");
    QString rangeText_;
    QString clockText_;
    QString rateText_ = QStringLiteral("1X");
    int totalSeconds_ = 0;
    int64_t startTime_ = 0;
    int minute_ = 0;
    int second_ = 0;
    int hour_ = 0;
    int skipStep_ = 1;
};
