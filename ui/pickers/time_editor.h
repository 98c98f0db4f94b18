// A clock-text editor of a signed number of seconds: "HH:MM:SS" in the
// system's fixed-pitch font scaled to the window, its own 2-pixel caret,
// digit-by-digit typing, arrow keys, a vertical drag that turns the field
// under the caret, clipboard copy and paste. It answers WM_USER+500 (1: the
// value; 2: set lParam) and WM_USER+1281 (1: store the value at the int32_t
// lParam points to; 2: set it from there) through SendAppMessage, and
// WM_COMMAND 0xFF01 toggles read-only. Its parent, when a MessageReceiver,
// is sent WM_COMMAND ((code << 16) | id, the editor) with the TEN_ codes.
// User-interface thread only.
#pragma once

#include <QWidget>

#include <cstdint>

#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "ui/pickers/time_edit_model.h"

// Style bits.
constexpr int TES_NEGATIVE = 0x2;
constexpr int TES_READONLY = 0x4;
constexpr int TES_BLANK = 0x8;  // with TES_READONLY: only the background is drawn

// Notification codes.
constexpr int TEN_SETFOCUS = 257;
constexpr int TEN_KILLFOCUS = 258;
constexpr int TEN_CHANGING = 259;
constexpr int TEN_CHANGE = 260;
constexpr int TEN_CHANGED = 261;
constexpr int TEN_TAB = 262;

constexpr UINT WM_TIMEEDIT_VALUE = WM_USER + 500;
constexpr UINT WM_TIMEEDIT_EXCHANGE = WM_USER + 1281;
constexpr WPARAM kTimeEditToggleReadOnly = 0xFF01;

class CTimeEditor : public QWidget, public MessageReceiver {
public:
    explicit CTimeEditor(QWidget* parent = nullptr);
    ~CTimeEditor() override;

    void SetDlgCtrlID(int id) { id_ = id; }
    int GetDlgCtrlID() const { return id_; }
    void SetStyleBits(int bits);
    int GetStyleBits() const { return styleBits_; }

    void SetRange(int32_t minimum, int32_t maximum) { model_.SetRange(minimum, maximum); }
    int32_t GetTime();
    void SetTime(int32_t seconds);
    void SetTextColor(COLORREF colour);
    void SetBkColor(COLORREF colour);
    static QString FormatTime(int32_t seconds) { return TimeEditModel::FormatTime(seconds); }

    QString DisplayText() const { return TimeEditModel::DisplayText(model_.Value()); }
    // The caret's position (9..16) and its left edge.
    int CaretPosition() const;
    QRect TextRect() const { return textRect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool IsReadOnly() const { return styleBits_ & TES_READONLY; }
    void Notify(int code);
    void ApplyValue(int32_t value);
    // A typed change: notices around setting the value, when it differs.
    void TypedChange(int32_t value);
    void MoveCaretTo(int position);
    void LayOut();
    void EndDrag();
    void Copy();
    void Paste();

    TimeEditModel model_;
    int id_ = 0;
    int styleBits_ = 0;
    COLORREF textColour_;
    COLORREF bkColour_;
    QRect textRect_;
    QFont font_;
    int caretX_ = -1;  // not placed yet
    bool pressed_ = false;
    bool dragging_ = false;
    int pressY_ = 0;
    TimeEditModel::Drag drag_{};
};

// Dialog data exchange: saving stores the editor's value into `value`,
// loading sets the editor from it.
void ExchangeTime(CTimeEditor& editor, bool saving, int32_t& value);
