/*
 * Draws and edits a clock text, leaving the arithmetic to model_. Keys, drags, pastes and messages
 * all bring a new value to ApplyValue, which stores it through the model and repaints the fields
 * that changed. Notices to the parent are sent by the input handlers, not by ApplyValue, so
 * setting the time by message sends none. The caret is kept as a pixel offset into textRect_ and
 * turned back into a position when needed, so LayOut has to convert it whenever that rectangle
 * changes.
 */
#include "ui/pickers/time_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"

namespace {

constexpr COLORREF kTimeEditorInactive = RGB(183, 192, 246);
constexpr int kTimeEditorCaretWidth = 2;
constexpr int kTimeEditorDragPixels = 10;

}  // namespace

CTimeEditor::CTimeEditor(QWidget* parent)
    : QWidget(parent),
      MessageReceiver(this),
      textColour_(gui::ToCOLORREF(palette().color(QPalette::WindowText))),
      bkColour_(gui::ToCOLORREF(palette().color(QPalette::Base))) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setCursor(Qt::IBeamCursor);
    // The value travels in the message itself here, while WM_TIMEEDIT_EXCHANGE below passes a
    // pointer to it.
    OnMessage(WM_TIMEEDIT_VALUE, [this](AppMessage& m) -> LRESULT {
        if (m.WParam() == 1) return model_.Value();
        if (m.WParam() == 2) ApplyValue(int32_t(m.LParam()));
        return 0;
    });
    OnMessage(WM_TIMEEDIT_EXCHANGE, [this](AppMessage& m) -> LRESULT {
        auto* value = reinterpret_cast<int32_t*>(m.LParam());
        if (!value) return 0;
        if (m.WParam() == 1) *value = model_.Value();
        else if (m.WParam() == 2) ApplyValue(*value);
        return 0;
    });
    OnMessage(WM_COMMAND, [this](AppMessage& m) -> LRESULT {
        // The exclusive or flips just the read-only bit; going through SetStyleBits brings cursor,
        // focus policy and focus into line.
        if (m.WParam() == kTimeEditToggleReadOnly) SetStyleBits(styleBits_ ^ TES_READONLY);
        return 0;
    });
    LayOut();
}

CTimeEditor::~CTimeEditor() = default;

void CTimeEditor::SetStyleBits(int bits) {
    // Stored first, because IsReadOnly below reads it. A negative value already held stays until
    // the next value is set.
    styleBits_ = bits;
    model_.SetNegativeAllowed(bits & TES_NEGATIVE);
    setCursor(IsReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
    // A read-only editor takes no focus from a click.
    setFocusPolicy(IsReadOnly() ? Qt::TabFocus : Qt::StrongFocus);
    // Losing the focus runs focusOutEvent, which also ends a drag in progress.
    if (IsReadOnly() && hasFocus()) clearFocus();
    update();
}

// Reads through the editor's own message handler, the same path an outside sender takes.
int32_t CTimeEditor::GetTime() { return int32_t(SendAppMessage(*this, WM_TIMEEDIT_VALUE, 1, 0)); }

void CTimeEditor::SetTime(int32_t seconds) { SendAppMessage(*this, WM_TIMEEDIT_VALUE, 2, LPARAM(seconds)); }

void CTimeEditor::SetTextColor(COLORREF colour) {
    if (colour == textColour_) return;
    textColour_ = colour;
    update();
}

void CTimeEditor::SetBkColor(COLORREF colour) {
    if (colour == bkColour_) return;
    bkColour_ = colour;
    update();
}

int CTimeEditor::CaretPosition() const {
    // An unplaced caret stands just past the text, where PositionAt answers 16, the last digit.
    const int x = caretX_ < 0 ? textRect_.right() + 1 : caretX_;
    return TimeEditModel::PositionAt(x, textRect_.left(), textRect_.width());
}

// Code in the high word, low 16 bits of the id in the low word: TEN_CHANGE (260) from id 5 is sent
// as 0x01040005. Without a parent that is a MessageReceiver nothing is sent.
void CTimeEditor::Notify(int code) {
    if (auto* owner = dynamic_cast<MessageReceiver*>(parentWidget()))
        SendAppMessage(*owner, WM_COMMAND, (WPARAM(code) << 16) | WPARAM(id_ & 0xFFFF),
                       reinterpret_cast<LPARAM>(this));
}

// Repaints only the changed fields, 4 pixels wider on each side.
void CTimeEditor::ApplyValue(int32_t value) {
    // Taken before SetValue, since DisplayText reads the model.
    const QString before = DisplayText();
    if (!model_.SetValue(value)) return;
    const auto fields = TimeEditModel::ChangedFields(before, DisplayText());
    // The value can change while the text does not, when both old and new are outside the
    // displayable range and read as dashes.
    if (!fields) return;
    const int left = TimeEditModel::PositionLeftEdge(fields->first, textRect_.left(), textRect_.width());
    // The left edge of the position after the last field is that field's right edge. For minutes
    // in a text 80 wide at 0 the edges are 30 and 50, so 26 to 54 is repainted.
    const int right = TimeEditModel::PositionLeftEdge(fields->second + 1, textRect_.left(), textRect_.width());
    update(QRect(QPoint(left - 4, 0), QPoint(right + 4, height() - 1)));
}

void CTimeEditor::TypedChange(int32_t value) {
    if (value == model_.Value()) return;
    // Sent while the model still holds the old value; the two notices after ApplyValue find the
    // new one.
    Notify(TEN_CHANGING);
    ApplyValue(value);
    Notify(TEN_CHANGE);
    Notify(TEN_CHANGED);
}

void CTimeEditor::MoveCaretTo(int position) {
    caretX_ = TimeEditModel::PositionLeftEdge(position, textRect_.left(), textRect_.width());
    update();
}

// The fixed-pitch font at 8/9 of the height, stretched so that a character
// is a tenth of the width less a tenth; "88:88:88" centred.
void CTimeEditor::LayOut() {
    // The caret's pixel offset has meaning only within the old textRect_, so its position is read
    // before the rectangle is replaced and turned into pixels again at the end.
    const int position = caretX_ < 0 ? -1 : CaretPosition();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Kept at 1 or more, because a font's pixel size must be positive even when the widget has no
    // height.
    font.setPixelSize(std::max(1, height() * 8 / 9));
    const int wantedWidth = std::max(1, width() * 9 / 90);
    const int naturalWidth = QFontMetrics(font).horizontalAdvance(QLatin1Char('8'));
    // Stretch is a percentage: at width 200 a character should be 20 wide, so a natural width of
    // 16 gives 125. The bounds are those QFont accepts.
    if (naturalWidth > 0) font.setStretch(std::clamp(100 * wantedWidth / naturalWidth, 1, 4000));
    font_ = font;
    const QFontMetrics metrics(font_);
    const QSize text(metrics.horizontalAdvance(QStringLiteral("88:88:88")), metrics.height());
    textRect_ = QRect(QPoint((width() - text.width()) / 2, (height() - text.height()) / 2), text);
    if (position >= 0) caretX_ = TimeEditModel::PositionLeftEdge(position, textRect_.left(), textRect_.width());
    update();
}

void CTimeEditor::resizeEvent(QResizeEvent*) { LayOut(); }

void CTimeEditor::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    dc.FillSolidRect({0, 0, width(), height()}, bkColour_);
    // Both bits must be set; TES_BLANK alone still draws the text.
    if ((styleBits_ & (TES_READONLY | TES_BLANK)) == (TES_READONLY | TES_BLANK)) return;
    dc.SelectFont(font_);
    dc.SetBkMode(gui::TRANSPARENT);
    const RECT client{0, 0, width(), height()};
    const UINT flags = gui::DT_CENTER | gui::DT_VCENTER | gui::DT_SINGLELINE | gui::DT_NOPREFIX;
    const QString text = DisplayText();
    dc.SetTextColor(IsReadOnly() || !isEnabled() ? kTimeEditorInactive : textColour_);
    dc.DrawText(text, client, flags);
    // A disabled editor draws the text a second time, one pixel up and left, over the inactive
    // colour, which gives an embossed look.
    if (!isEnabled()) {
        dc.SetTextColor(textColour_);
        dc.DrawText(text, {-1, -1, width() - 1, height() - 1}, flags);
    }
    if (hasFocus() && !IsReadOnly()) {
        const int x = caretX_ < 0 ? textRect_.right() + 1 : caretX_;
        // QRect's right() and bottom() are inclusive and a RECT's are not, hence the added 1.
        dc.FillSolidRect({x, textRect_.top(), x + kTimeEditorCaretWidth, textRect_.bottom() + 1}, textColour_);
    }
}

bool CTimeEditor::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Ctrl+C, Ctrl+V and the editing keys are the editor's, not a shortcut's.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier && (key->key() == Qt::Key_C || key->key() == Qt::Key_V)) {
            // Accepting the override makes Qt deliver the keys as an ordinary KeyPress, which
            // keyPressEvent then handles.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event uses Tab to move the focus before keyPressEvent could see it, so the
        // notices go out here. The event still goes on to the base class, and the focus moves as
        // usual.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            Notify(TEN_CHANGING);
            Notify(TEN_TAB);
        }
    }
    return QWidget::event(event);
}

void CTimeEditor::keyPressEvent(QKeyEvent* event) {
    if (IsReadOnly()) return;  // Tab was handled on its way in
    const int key = event->key();
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_F7) {
        if (key == Qt::Key_C && control) Copy();
        if ((key == Qt::Key_V && control) || key == Qt::Key_F7) Paste();
        // C and V without Ctrl end here too, with no effect and no notice.
        return;
    }
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    const bool zero = key == Qt::Key_O || (keypad && key == Qt::Key_Slash);
    const bool handled = digit || zero || key == Qt::Key_Minus || key == Qt::Key_Left || key == Qt::Key_Right ||
                         key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!handled) {
        // The base class ignores the event, so Qt offers it to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    // Goes out for each handled key, including those that only move the caret.
    Notify(TEN_CHANGING);
    const int position = CaretPosition();
    // The letter O and the keypad slash reset the time to 0 and send their notices even if it was
    // 0 already.
    if (zero) {
        ApplyValue(0);
        Notify(TEN_CHANGE);
        Notify(TEN_CHANGED);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Notify(TEN_TAB);
    } else if (key == Qt::Key_Left) {
        MoveCaretTo(TimeEditModel::MoveLeft(position));
    } else if (key == Qt::Key_Right) {
        MoveCaretTo(TimeEditModel::MoveRight(position));
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        TypedChange(model_.Stepped(position, key == Qt::Key_Up));
    } else if (key == Qt::Key_Minus) {
        TypedChange(model_.WithMinusKey());
    } else {
        // Worked out from the old caret position before the caret moves on. Typing 9 at position
        // 13 of 12:34:56 gives 12:39:56 and puts the caret at 15, past the colon.
        const int32_t value = model_.WithDigit(position, key - Qt::Key_0);
        MoveCaretTo(TimeEditModel::MoveRight(position));
        TypedChange(value);
    }
}

void CTimeEditor::mousePressEvent(QMouseEvent* event) {
    if (IsReadOnly() || event->button() != Qt::LeftButton) return;
    const int position = TimeEditModel::ClickPosition(event->position().toPoint().x(), textRect_.left(),
                                                      textRect_.width());
    MoveCaretTo(position);
    setFocus(Qt::MouseFocusReason);
    // The press only arms a drag; mouseMoveEvent starts it at the first vertical movement, so a
    // plain click sends no change notices.
    pressed_ = true;
    dragging_ = false;
    pressY_ = event->position().toPoint().y();
}

// The drag follows move events while the button is down: one step per 10
// pixels, upward increases.
void CTimeEditor::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    // The button may have been let go without a release event arriving here; the drag then ends at
    // the next move.
    if (!(event->buttons() & Qt::LeftButton)) {
        EndDrag();
        return;
    }
    const int y = event->position().toPoint().y();
    if (!dragging_) {
        if (y == pressY_) return;
        dragging_ = true;
        // Field, start value and bounds are fixed once, and later moves are measured from them and
        // from pressY_.
        drag_ = model_.BeginDrag(CaretPosition());
        Notify(TEN_CHANGING);
        setCursor(Qt::SizeVerCursor);
    }
    // Division truncates toward zero: 25 pixels up are 2 steps, and anything within 9 pixels
    // either way is 0. TEN_CHANGE follows each changed step, TEN_CHANGED comes once from EndDrag.
    if (const auto value = model_.Dragged(drag_, (pressY_ - y) / kTimeEditorDragPixels)) {
        ApplyValue(*value);
        Notify(TEN_CHANGE);
    }
}

void CTimeEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) EndDrag();
}

void CTimeEditor::EndDrag() {
    const bool wasDragging = dragging_;
    // Both flags are cleared before the notice, so if the owner's answer takes the focus away and
    // leads back here, TEN_CHANGED is not sent again.
    pressed_ = false;
    dragging_ = false;
    if (!wasDragging) return;
    setCursor(IsReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
    Notify(TEN_CHANGED);
}

void CTimeEditor::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (IsReadOnly()) return;
    update();
    Notify(TEN_SETFOCUS);
}

void CTimeEditor::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    EndDrag();
    update();
    // Sent without a read-only test: SetStyleBits sets the bit before it clears the focus, and the
    // owner still gets the counterpart of its TEN_SETFOCUS.
    Notify(TEN_KILLFOCUS);
}

void CTimeEditor::Copy() { QApplication::clipboard()->setText(DisplayText()); }

void CTimeEditor::Paste() {
    // Text that does not have the display layout, such as copied dashes, leaves the value alone;
    // an accepted value is still clamped by the model.
    if (const auto value = TimeEditModel::Pasted(QApplication::clipboard()->text())) ApplyValue(*value);
}

void ExchangeTime(CTimeEditor& editor, bool saving, int32_t& value) {
    // The handler works directly on the caller's variable through its address: 1 writes to it, 2
    // reads from it.
    SendAppMessage(editor, WM_TIMEEDIT_EXCHANGE, saving ? 1 : 2, reinterpret_cast<LPARAM>(&value));
}
