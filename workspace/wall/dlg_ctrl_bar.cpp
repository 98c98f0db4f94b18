/*
 * Builds, lays out and paints the playback control bar, and turns clicks and typed times into
 * posted messages. InitControls fills the control maps and therefore runs before InitToolTips and
 * LayoutControls, which look controls up there. A button click or a completed jump time posts
 * WM_PLAYER_CTRLBAR_CMD with the control id to the notify target, which carries out the command.
 * The time and rate texts are kept as strings that their setters rebuild and DrawBar paints;
 * SetFileTime supplies the start and length that SetPlayTime counts from.
 */
#include "workspace/wall/dlg_ctrl_bar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "app/language.h"
#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "foundation/helpers/debug_output.h"
#include "foundation/time_format.h"
#include "platform/core/clock.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"
#include "ui/skin/cursor_table.h"
#include "ui/skin/cx_button.h"
#include "ui/layout/dialog_units.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/skin/global_font.h"
#include "ui/skin/static_progress.h"
#include "ui/skin/wnd_static_io.h"
#include "workspace/wall/ctrl_bar_owner.h"
#include "workspace/base/player_messages.h"

namespace {

// The buttons in binding order, with their images and tooltips; the three
// toggles get theirs from their setters.
struct BarButtonRow {
    int id;
    const char* normal;
    const char* pressed;
    LanguageTextId tip;  // 0: none
};

constexpr BarButtonRow kBarButtons[] = {
    {CDlgCtrlBar::kStopRecord, "stop_record.jpg", "stop_record_sel.jpg", 0},
    {CDlgCtrlBar::kStartRecord, "start_record.jpg", "start_record_sel.jpg", 0},
    {CDlgCtrlBar::kSlow, "slow.jpg", "slow_sel.jpg", 10011},
    {CDlgCtrlBar::kPriorSection, "prior_section.jpg", "prior_section_sel.jpg", 10009},
    {CDlgCtrlBar::kPriorFrame, "prior_frame.jpg", "prior_frame_sel.jpg", 0},
    {CDlgCtrlBar::kNextSection, "next_section.jpg", "next_section_sel.jpg", 10010},
    {CDlgCtrlBar::kNextFrame, "next_frame.jpg", "next_frame_sel.jpg", 0},
    {CDlgCtrlBar::kFast, "fast.jpg", "fast_sel.jpg", 10012},
    {CDlgCtrlBar::kStop, "stop.jpg", "stop_sel.jpg", 10008},
    {CDlgCtrlBar::kSound, nullptr, nullptr, 10014},
    {CDlgCtrlBar::kReport, "report.JPG", "report_sel.jpg", 10633},
    {CDlgCtrlBar::kPlay, nullptr, nullptr, 0},
    {CDlgCtrlBar::kBackward, nullptr, nullptr, 0},
    {CDlgCtrlBar::kForwardSecond, "playifore.jpg", "playifore_sel.jpg", 10045},
    {CDlgCtrlBar::kWnd1, "wnd_1.jpg", "wnd_1_sel.jpg", 10609},
    {CDlgCtrlBar::kWnd4, "wnd_4.jpg", "wnd_4_sel.jpg", 10610},
    {CDlgCtrlBar::kWnd9, "wnd_9.jpg", "wnd_9_sel.jpg", 10611},
    {CDlgCtrlBar::kFullScreen, "fullscreen.jpg", "fullscreen_sel.jpg", 10620},
    {CDlgCtrlBar::kCapture, "capture.jpg", "capture_sel.jpg", 10618},
    {CDlgCtrlBar::kConvert, "avi.jpg", "avi_sel.jpg", 10619},
    {CDlgCtrlBar::kWnd2, "wnd_2.jpg", "wnd_2_sel.jpg", 10600},
    {CDlgCtrlBar::kWnd42, "wnd_42.jpg", "wnd_42_sel.jpg", 10599},
    {CDlgCtrlBar::kConvertMany, "avimulti.jpg", "avimulti_sel.jpg", 11187},
    {CDlgCtrlBar::kVideoAdjust, "video.jpg", "video_sel.jpg", 11196},
    {CDlgCtrlBar::kJump, "goplay.jpg", "goplay_sel.jpg", 10042},
    {CDlgCtrlBar::kSeekFast, "seekfast.bmp", "seekfast_sel.jpg", 10043},
    {CDlgCtrlBar::kSeekSlow, "seekslow.bmp", "seekslow_sel.jpg", 10044},
};

// Buttons that exist but are never shown.
constexpr int kNeverShown[] = {CDlgCtrlBar::kNextFrame, CDlgCtrlBar::kPriorFrame, CDlgCtrlBar::kStartRecord,
                               CDlgCtrlBar::kStopRecord};

struct LampRow {
    int id;
    const char* off;
    const char* on;
};

constexpr LampRow kLamps[] = {
    {CDlgCtrlBar::kLampAlarm1, "alarm1.png", "alarm1-on.png"},
    {CDlgCtrlBar::kLampAlarm2, "alarm2.png", "alarm2-on.png"},
    {CDlgCtrlBar::kLampLeft, "left.png", "left-on.png"},
    {CDlgCtrlBar::kLampBrake, "brake.png", "brake-on.png"},
    {CDlgCtrlBar::kLampRight, "right.png", "right-on.png"},
};

// The button row, left to right: nineteen buttons, then the lamps.
constexpr int kRowSlots[CDlgCtrlBar::kSlotCount] = {
    CDlgCtrlBar::kPlay,        CDlgCtrlBar::kBackward,   CDlgCtrlBar::kForwardSecond, CDlgCtrlBar::kStop,
    CDlgCtrlBar::kSlow,        CDlgCtrlBar::kFast,       CDlgCtrlBar::kPriorSection,  CDlgCtrlBar::kNextSection,
    CDlgCtrlBar::kCapture,     CDlgCtrlBar::kConvert,    CDlgCtrlBar::kConvertMany,   CDlgCtrlBar::kReport,
    CDlgCtrlBar::kVideoAdjust, CDlgCtrlBar::kWnd1,       CDlgCtrlBar::kWnd2,          CDlgCtrlBar::kWnd4,
    CDlgCtrlBar::kWnd42,       CDlgCtrlBar::kWnd9,       CDlgCtrlBar::kFullScreen,    CDlgCtrlBar::kLampAlarm1,
    CDlgCtrlBar::kLampAlarm2,  CDlgCtrlBar::kLampLeft,   CDlgCtrlBar::kLampBrake,     CDlgCtrlBar::kLampRight,
};
// A separator follows these slots.
constexpr int kSeparatorAfter[] = {7, 12, 18};

// Used twice: InitControls makes hidden labels from these, which only reserve space in the time
// row, and DrawBar paints the same texts at the labels' rectangles.
constexpr int kLabelTexts[][2] = {{CDlgCtrlBar::kTimeLabel, 11198},
                                  {CDlgCtrlBar::kHourLabel, 11199},
                                  {CDlgCtrlBar::kMinuteLabel, 11200},
                                  {CDlgCtrlBar::kSecondLabel, 11201}};

// Sizes are given in dialog units and converted with the normal font, so the controls grow with
// that font.
QSize DialogUnitSize(int width, int height) {
    const RECT pixels = DialogUnitsToPixels(RECT{0, 0, width, height}, CGlobalFont::GetNormalFont());
    return QSize(pixels.right - pixels.left, pixels.bottom - pixels.top);
}

QRect BarRectToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The right and bottom edges are exclusive, as usual for a RECT; QRect::right() would be one pixel
// less.
RECT ChildRectInBar(const QWidget* window) {
    const QRect g = window->geometry();
    return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

RECT OnePixelLower(const RECT& r) { return RECT{r.left, r.top + 1, r.right, r.bottom + 1}; }

// The bar's edge pieces are this wide; texts keep this gap to them and to
// each other.
constexpr int kEdgeWidth = 5;
constexpr int kTimeTextMargin = 3;

// wtol of digits only; an empty text is 0.
int TimeEditValue(const QLineEdit* edit) { return edit->text().left(32).toInt(); }

}  // namespace

CDlgCtrlBar::CDlgCtrlBar(QWidget* parent) : QWidget(parent), MessageReceiver(this) {
    setWindowTitle(QStringLiteral("TarvikPlayer"));
    // The parent is looked up when the message arrives, so a bar that was given a new parent
    // relays to that one. If the parent is no MessageReceiver, the message is dropped.
    OnMessage(WM_PLAYER_CTRLBAR_RELAY, [this](AppMessage& message) -> LRESULT {
        if (auto* parent = dynamic_cast<MessageReceiver*>(parentWidget())) {
            PostAppMessage(parent->Target(), message.Message(), message.WParam(), message.LParam());
        }
        return 0;
    });
    // No range until a recording is opened: today's date would read as one.
    InitControls();
    InitToolTips();
    LayoutControls();
}

CDlgCtrlBar::~CDlgCtrlBar() = default;

// The subfolder is appended directly, so the theme folder has to end with a separator. It is asked
// for on each call, so images loaded later follow the folder set by then.
QString CDlgCtrlBar::BarFile(const char* name) const {
    return CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("play_ctrl_bar/") + QString::fromLatin1(name);
}

// Creates the controls in an order that matters: the buttons come before the three state setters,
// which find them in buttons_, and the lamps come last, which LayoutControls takes as the sign
// that the rest exists.
void CDlgCtrlBar::InitControls() {
    for (const BarButtonRow& row : kBarButtons) {
        auto* button = new CCxButton(row.id, this);
        // The id is captured by value because row ends with the loop pass. Passing this as context
        // ends the connection with the bar.
        QObject::connect(button, &QPushButton::clicked, this, [this, id = row.id] { OnCommandButton(id); });
        buttons_[row.id] = button;
    }
    // These stay in buttons_ although hidden, so the image and tooltip loops need no exception for
    // them.
    for (int id : kNeverShown) buttons_[id]->hide();
    for (const auto& [id, text] : kLabelTexts) {
        auto* label = new QLabel(CLanguage::GetString(text), this);
        // The time label is 56 dialog units wide, the three unit labels 17 each.
        label->resize(DialogUnitSize(id == kTimeLabel ? 56 : 17, 8));
        label->hide();
        labels_[id] = label;
    }
    // The play, backward and sound rows carry no images in kBarButtons, so their first pictures
    // come from these calls.
    SetPlayButtonState(true);
    SetBackButtonState(true);
    SetSoundButtonState(true);
    // The pattern also accepts an empty text, so an edit can be cleared while typing; ReadBack
    // checks for that case.
    const auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int id : {kHourEdit, kMinuteEdit, kSecondEdit, kSkipEdit}) {
        auto* edit = new QLineEdit(id == kSkipEdit ? QStringLiteral("1") : QStringLiteral("0"), this);
        edit->setValidator(digits);
        edit->resize(DialogUnitSize(17, 12));
        edit->installEventFilter(this);
        // The skip edit is left out: it holds a step, not a part of the jump time, and must not
        // move the focus on.
        if (id != kSkipEdit) {
            QObject::connect(edit, &QLineEdit::textChanged, this, [this, id] { OnJumpEditChange(id); });
        }
        edits_[id] = edit;
    }
    // Matches the "1" the skip edit starts with.
    skipStep_ = 1;
    for (const BarButtonRow& row : kBarButtons) {
        // Rows without images are passed over, which keeps the pictures the state setters have
        // just chosen.
        if (row.normal != nullptr) SetButtonImages(row.id, row.normal, row.pressed);
        buttons_[row.id]->installEventFilter(this);
    }
    // Both bars take positions from 0 to 100 whatever the length of the recording, and both use
    // the sound slider's thumb.
    const auto makeBar = [this](int id, const char* track, const char* fill) {
        auto* bar = new CStaticProgress(this);
        SetDlgCtrlID(bar, id);
        bar->SetBarImages(BarFile(track), BarFile(fill));
        bar->SetThumbImage(BarFile("slider_sound_thumb.bmp"));
        bar->SetDragCursor(kDragCursorId);
        bar->SetRange(0, 100);
        bar->show();
        return bar;
    };
    seekBar_ = makeBar(kSeekBar, "progress.bmp", "progress_sel.bmp");
    volumeBar_ = makeBar(kVolumeBar, "slider_sound.bmp", "slider_sound_sel.bmp");
    for (const LampRow& row : kLamps) {
        auto* lamp = new CWndStaticIO(this);
        SetDlgCtrlID(lamp, row.id);
        lamp->SetImages(BarFile(row.off), BarFile(row.on));
        // Lamps start hidden, yet LayoutControls still gives each its slot, so showing one later
        // moves nothing else.
        lamp->hide();
        lamps_[row.id] = lamp;
    }
    // Loaded once and kept, unlike the background pieces, which DrawBar names by file at each
    // paint.
    separator_.LoadFile(BarFile("ctrl_separator.jpg"));
}

void CDlgCtrlBar::InitToolTips() {
    // 1129's first text is replaced by its second, as setting a tip again does.
    SetTip(kForwardSecond, 10041);
    // A tip of 0 skips the row; play and backward thus keep the tip their state setter gave them.
    for (const BarButtonRow& row : kBarButtons) {
        if (row.tip != 0) SetTip(row.id, row.tip);
    }
}

// The lookup throws for an id without a button, so this must not run before the buttons are made.
void CDlgCtrlBar::SetTip(int id, LanguageTextId text) { buttons_.at(id)->setToolTip(CLanguage::GetString(text)); }

void CDlgCtrlBar::SetButtonImages(int id, const char* normal, const char* pressed) {
    buttons_.at(id)->SetImages(BarFile(normal), BarFile(pressed), QString(), QString());
}

// The flag names the picture to show: true offers play, false offers pause. The button posts kPlay
// in both states, so the receiver has to know itself which of the two is meant.
void CDlgCtrlBar::SetPlayButtonState(bool showPlay) {
    SetButtonImages(kPlay, showPlay ? "play.jpg" : "pause.jpg", showPlay ? "play_sel.jpg" : "pause_sel.jpg");
    SetTip(kPlay, showPlay ? 10006 : 10007);
}

// Works like SetPlayButtonState and shares its pause pictures and pause tip, with its own pictures
// and tip for playing backward.
void CDlgCtrlBar::SetBackButtonState(bool showPlay) {
    SetButtonImages(kBackward, showPlay ? "playiback.jpg" : "pause.jpg",
                    showPlay ? "playiback_sel.jpg" : "pause_sel.jpg");
    SetTip(kBackward, showPlay ? 10039 : 10007);
}

// Normal and pressed use the same picture, so a press shows no change. The tip from kBarButtons
// stays the same in both states.
void CDlgCtrlBar::SetSoundButtonState(bool on) {
    const char* image = on ? "sound.jpg" : "sound_x.jpg";
    SetButtonImages(kSound, image, image);
}

void CDlgCtrlBar::SetNotifyWnd(const MessageTarget& target) { notify_ = target; }

// Returns null for an id that is no button, where the internal at() lookups would throw. Lamp,
// Edit and Label behave alike.
CCxButton* CDlgCtrlBar::Button(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

CWndStaticIO* CDlgCtrlBar::Lamp(int id) const {
    const auto it = lamps_.find(id);
    return it == lamps_.end() ? nullptr : it->second;
}

QLineEdit* CDlgCtrlBar::Edit(int id) const {
    const auto it = edits_.find(id);
    return it == edits_.end() ? nullptr : it->second;
}

QLabel* CDlgCtrlBar::Label(int id) const {
    const auto it = labels_.find(id);
    return it == labels_.end() ? nullptr : it->second;
}

// A slot holds either a button or a lamp, so the button map is tried first and the lamp map
// second. Null outside the row.
QWidget* CDlgCtrlBar::SlotWindow(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    const int id = kRowSlots[slot];
    if (QWidget* button = Button(id)) return button;
    return Lamp(id);
}

// Places everything from the current client rectangle; runs at construction and again on every
// resize, so it must not depend on earlier positions.
void CDlgCtrlBar::LayoutControls() {
    CCxButton* sound = Button(kSound);
    // The lamps are the last controls InitControls makes, so a full lamp map means the other maps
    // are filled too. A call before that does nothing.
    if (sound == nullptr || volumeBar_ == nullptr || lamps_.size() != std::size(kLamps)) return;
    const RECT c = gui::ClientRect(this);

    // Time row: each window at the right edge of the one before.
    int x = 10;
    for (QWidget* window : std::initializer_list<QWidget*>{labels_[kTimeLabel], edits_[kHourEdit],
                                                          labels_[kHourLabel], edits_[kMinuteEdit],
                                                          labels_[kMinuteLabel], edits_[kSecondEdit],
                                                          labels_[kSecondLabel], buttons_[kJump]}) {
        window->move(x, 1);
        x += window->width();
    }
    // The right edge of the jump button: the rate text takes the 30 pixels from j + 10, and the
    // time texts run from j + 40 to the bar's right edge.
    const int j = x;
    timeTextRect_ = RECT{j + 40, c.top + 1, c.right - c.left, c.top + 14};
    rateTextRect_ = RECT{j + 10, c.top + 1, j + 40, c.top + 14};
    // These three have no place in the time row and are hidden again at each layout.
    edits_[kSkipEdit]->hide();
    buttons_[kSeekFast]->hide();
    buttons_[kSeekSlow]->hide();

    // Seek row, 16 pixels high from c.top + 14.
    const int width = c.right - c.left;
    // On a bar 600 pixels wide the seek bar spans 10 to 486, the sound button 502 to 517 and the
    // volume bar 523 to 584. The 124 taken off the width is the room for the two on the right, so
    // it has to change along with them.
    gui::MoveWindow(seekBar_, c.left + 10, c.top + 14 + (16 - 12) / 2 + 6, width - 124, 12);
    gui::MoveWindow(sound, c.left + 10 + width - 124 + 16, c.top + 14 + (16 - 14) / 2, 15, 14);
    gui::MoveWindow(volumeBar_, c.right - 16 - 61, c.top + 14 + (16 - 9) / 2 + 4, 61, 9);

    // Button row, the groups parted by separators.
    clientRect_ = c;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const RECT place = SlotRect(slot, c);
        gui::MoveWindow(SlotWindow(slot), place.left, place.top, place.right - place.left, place.bottom - place.top);
    }
    // Slot 7 ends at 260, so the first separator spans 262 to 265 and slot 8 starts at 267. The
    // separators are 40 pixels high, 10 more than the slots.
    for (int separator = 0; separator < 3; ++separator) {
        const int left = SlotRect(kSeparatorAfter[separator], c).right + 2;
        separatorRects_[separator] = RECT{left, c.bottom - 42, left + 3, c.bottom - 2};
    }
}

// Computes a slot's place by walking over the slots before it. Slot 7 starts at 6 + 7 * 32 = 230;
// slot 8 starts at 6 + 8 * 32 + 5 = 267, as the first separator lies between. Slot 23 has three
// separators before it and spans 757 to 787.
RECT CDlgCtrlBar::SlotRect(int slot, const RECT& client) {
    // 30-pixel slots 2 apart; each separator takes 3 pixels and 2 on either side.
    int left = 6;
    int separator = 0;
    for (int before = 0; before < slot; ++before) {
        left += 32;
        // Relies on kSeparatorAfter being in ascending order; the bound check comes first so that
        // the array is not read past its third entry.
        if (separator < 3 && before == kSeparatorAfter[separator]) {
            left += 5;
            ++separator;
        }
    }
    return RECT{left, client.bottom - 32, left + 30, client.bottom - 2};
}

// Gives -1 for controls outside the button row, such as the sound and jump buttons.
int CDlgCtrlBar::SlotOf(int id) {
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (kRowSlots[slot] == id) return slot;
    return -1;
}

void CDlgCtrlBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CDlgCtrlBar::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    DrawBar(dc);
    // Drawn after DrawBar, which fills the whole client area and would cover them.
    for (const RECT& rect : separatorRects_) separator_.DrawInRect(dc, rect);
}

// Paints the background first and the texts over it. The edge pieces and texts use the rectangles
// stored by the last LayoutControls.
void CDlgCtrlBar::DrawBar(gui::Dc& dc) {
    const RECT& r = clientRect_;
    FillRectColor(dc, gui::ClientRect(this), RGB(255, 255, 255));
    DrawBitmapFile(dc, BarFile("ctrl_bk_left.bmp"), RECT{r.left, r.top, r.left + kEdgeWidth, r.bottom});
    DrawBitmapFile(dc, BarFile("ctrl_bk_right.bmp"), RECT{r.right - kEdgeWidth, r.top, r.right, r.bottom});
    DrawBitmapFile(dc, BarFile("ctrl_bk_mid.bmp"), RECT{r.left + kEdgeWidth, r.top, r.right - kEdgeWidth, r.bottom});

    // The font, colour and background mode set below are undone at the end, so the separators are
    // drawn with the state the caller had.
    const gui::DcState saved = dc.State();
    dc.SelectFont(CreateIconTitleFont(12, 400));
    dc.SetTextColor(kTextColour);
    dc.SetBkMode(gui::TRANSPARENT);
    constexpr UINT kLine = gui::DT_SINGLELINE | gui::DT_VCENTER;
    for (const auto& [id, text] : kLabelTexts) {
        dc.DrawText(CLanguage::GetString(text), ChildRectInBar(labels_.at(id)), kLine);
    }
    RECT time = OnePixelLower(timeTextRect_);
    // The position text ends clear of the bar's right edge piece, whose
    // border line would cut its last digit.
    time.right -= kEdgeWidth + kTimeTextMargin;
    // Position and range share one rectangle, the first aligned to its right edge and the second
    // to its left.
    if (!positionText_.isEmpty()) dc.DrawText(positionText_, time, kLine | gui::DT_RIGHT);
    if (!rangeText_.isEmpty()) dc.DrawText(rangeText_, time, kLine | gui::DT_LEFT);
    if (!clockText_.isEmpty()) {
        // Measured after the font is selected, since the widths depend on it.
        const int rangeWidth = rangeText_.isEmpty() ? 0 : dc.GetTextExtent(rangeText_).cx;
        const int positionWidth = positionText_.isEmpty() ? 0 : dc.GetTextExtent(positionText_).cx;
        const int clockWidth = dc.GetTextExtent(clockText_).cx;
        // The clock is centred but pushed right until it clears the range text by 5 pixels. With
        // time.left = 0, a width of 500, a range of 200 and a clock of 130, the centre gives 185
        // and the range 205, so it starts at 205 and ends at 335. Beside a position text of 80
        // that fits, as 338 <= 420; with a width of 400 the limit is 320 and the clock is left
        // out.
        const int left = std::max<int>(time.left + (time.right - time.left - clockWidth) / 2,
                                       time.left + rangeWidth + 5);
        // On a narrow bar the clock would run into the position text: it is
        // left out rather than drawn over it.
        if (left + clockWidth + kTimeTextMargin <= time.right - positionWidth)
            dc.DrawText(clockText_, RECT{left, time.top, time.right, time.bottom}, kLine | gui::DT_LEFT);
    }
    if (!rateText_.isEmpty()) dc.DrawText(rateText_, OnePixelLower(rateTextRect_), kLine);
    dc.RestoreState(saved);
}

// Stores the start and length for SetPlayTime and builds the range text. The end shows the time of
// day without a date: 20 seconds from 23:59:50 end in "--00:00:10". No repaint is requested here;
// SetPlayTime requests one.
void CDlgCtrlBar::SetFileTime(const SYSTEMTIME& start, int totalSeconds) {
    totalSeconds_ = totalSeconds;
    startTime_ = SystemTimeToTimeT(start);
    const SYSTEMTIME end = SystemTimeAddSeconds(start, totalSeconds);
    rangeText_ = FormatSystemTime(start) + QStringLiteral("--%1:%2:%3")
                                               .arg(end.wHour, 2, 10, QLatin1Char('0'))
                                               .arg(end.wMinute, 2, 10, QLatin1Char('0'))
                                               .arg(end.wSecond, 2, 10, QLatin1Char('0'));
    clockText_ = FormatSystemTime(start);
}

// Returns to the state without a recording: range and clock become empty, so DrawBar skips them,
// while the position shows zeros.
void CDlgCtrlBar::ClearFileTime() {
    totalSeconds_ = 0;
    startTime_ = 0;
    rangeText_.clear();
    clockText_.clear();
    positionText_ = QStringLiteral("00:00/00:00");
    seekBar_->SetPos(0);
    update(BarRectToQRect(timeTextRect_));
}

// Takes seconds from the start of the recording, zero or more, because the casts would turn a
// negative value into a huge one. SetFileTime has to come first, as the total and the clock build
// on its values: a start of 10:00:00 and 90 seconds show 10:01:30.
void CDlgCtrlBar::SetPlayTime(int seconds) {
    positionText_ = FormatSecondsHms(static_cast<uint32_t>(seconds)) + QLatin1Char('/') +
                    FormatSecondsHms(static_cast<uint32_t>(totalSeconds_));
    clockText_ = FormatSystemTime(TimeTToSystemTime(startTime_ + seconds));
    update(BarRectToQRect(timeTextRect_));
}

// Shows the owner's power of two as a factor: 3 gives "8X" and -2 gives "-4X", where the minus
// sign marks slow play. Without an owner the text is "1X".
void CDlgCtrlBar::UpdateRateText() {
    const int rate = owner_ != nullptr ? owner_->GetPlayRate() : 0;
    if (rate == 0) {
        rateText_ = QStringLiteral("1X");
    } else if (rate > 0) {
        rateText_ = QStringLiteral("%1X").arg(1 << rate);
    } else {
        rateText_ = QStringLiteral("-%1X").arg(1 << -rate);
    }
    update(BarRectToQRect(rateTextRect_));
}

// Only the low byte of index counts, and values above 8 fall back to entry 0. So 3 gives 6, 8
// gives 32, 0x102 gives 4, and both 9 and -1 give 1.
int CDlgCtrlBar::RateFactor(int index) {
    static constexpr int kFactors[15] = {1, 2, 4, 6, 8, 10, 20, 30, 32, 40, 50, 60, 64, 128, 256};
    int low = index & 0xFF;
    if (low > 8) low = 0;
    return kFactors[low];
}

// Posts the time label's id in the form of a button command, as the label itself has no click
// handler.
void CDlgCtrlBar::PostTimeLabelCommand() {
    if (notify_.IsAlive()) PostAppMessage(notify_, WM_PLAYER_CTRLBAR_CMD, WPARAM(kTimeLabel), 0);
}

// The common end of all button clicks. Without a live notify target the click has no effect beyond
// the debug line.
void CDlgCtrlBar::OnCommandButton(int id) {
    if (notify_.IsAlive()) {
        // The message carries only the id, so the skip step is read from its edit before the
        // receiver can ask for it.
        if (id == kSeekFast || id == kSeekSlow) ReadBack();
        PostAppMessage(notify_, WM_PLAYER_CTRLBAR_CMD, WPARAM(id), 0);
    }
    DebugPrintf("CDlgCtrlBar::OnCommandButton()\n");
}

// Reads the edits before posting, since the typed time travels in hour_, minute_ and second_ and
// not in the message.
void CDlgCtrlBar::OnJump() {
    if (!notify_.IsAlive()) return;
    ReadBack();
    PostAppMessage(notify_, WM_PLAYER_CTRLBAR_CMD, WPARAM(kJump), 0);
}

// Reads the edits into the fields and returns true when none is empty and the step is 1 to 200. It
// stops at the first empty edit, so false does not mean that nothing changed: with an empty second
// edit, minute_ is new while second_, hour_ and skipStep_ keep their values.
bool CDlgCtrlBar::ReadBack() {
    for (const auto& [id, field] : {std::pair{kMinuteEdit, &minute_}, std::pair{kSecondEdit, &second_},
                                     std::pair{kHourEdit, &hour_}}) {
        const QString text = edits_.at(id)->text();
        if (text.isEmpty()) return false;
        *field = text.toInt();
    }
    const QString skip = edits_.at(kSkipEdit)->text();
    if (skip.isEmpty()) return false;
    const int step = skip.toInt();
    skipStep_ = step;
    return step >= 1 && step <= 200;
}

void CDlgCtrlBar::WriteBack() {
    // Rewritten without change notices: only the edit being typed in decides.
    for (const auto& [id, value] : {std::pair{kHourEdit, hour_}, std::pair{kMinuteEdit, minute_},
                                     std::pair{kSecondEdit, second_}, std::pair{kSkipEdit, skipStep_}}) {
        QLineEdit* edit = edits_.at(id);
        // Without the blocker, setText would emit textChanged and call OnJumpEditChange again, for
        // the other edits too.
        const QSignalBlocker quiet(edit);
        edit->setText(QString::number(value));
    }
}

// Runs on every change of a time edit: clamps the value and moves on once two digits stand. Typing
// 24 as the hour sets hour_ to 23, rewrites the edit to "23" and goes to the minutes. A single 5
// waits for another digit, while 05 moves on.
void CDlgCtrlBar::OnJumpEditChange(int id) {
    QLineEdit* edit = edits_.at(id);
    const int maximum = id == kHourEdit ? 23 : 59;
    int* field = id == kHourEdit ? &hour_ : id == kMinuteEdit ? &minute_ : &second_;
    const int value = TimeEditValue(edit);
    if (value < 0 || value > maximum) {
        *field = std::clamp(value, 0, maximum);
        WriteBack();
    }
    // Read again because WriteBack may have replaced the text.
    const int shown = TimeEditValue(edit);
    if (edit->text().size() != 2 || shown < 0 || shown > maximum) return;
    // The seconds are the last part, so their second digit starts the jump without Enter.
    if (id == kSecondEdit) {
        buttons_.at(kJump)->setFocus();
        OnJump();
        return;
    }
    QLineEdit* nextEdit = edits_.at(id == kHourEdit ? kMinuteEdit : kSecondEdit);
    nextEdit->setFocus();
    // Selects the two old digits so that the next typed digit replaces them.
    nextEdit->setSelection(0, 2);
}

// Sees the keys of the edits and buttons before they do; returning true ends a key press here.
// Enter walks from hour to minute to second and then jumps. On the skip edit or a button it is
// swallowed without effect.
bool CDlgCtrlBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Swallowed so that Esc does not travel on to a parent window that might close on it.
    if (key == Qt::Key_Escape) return true;
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return QWidget::eventFilter(watched, event);
    if (watched == edits_.at(kHourEdit)) {
        edits_.at(kMinuteEdit)->setFocus();
    } else if (watched == edits_.at(kMinuteEdit)) {
        edits_.at(kSecondEdit)->setFocus();
    } else if (watched == edits_.at(kSecondEdit)) {
        // The same two steps as in OnJumpEditChange, for seconds typed with a single digit.
        buttons_.at(kJump)->setFocus();
        OnJump();
    }
    return true;
}
