/*
 * The three editors share one course: the constructor fills, shows and focuses the editor; Enter
 * or Escape only notes whether the edit is cancelled and hands the focus to the list; the focus
 * loss that follows reports the result. The drop-down also ends when its popup closes, so both
 * ways meet in Finish. finished_ lets the first end through and stops later ones. The host is held
 * as a plain pointer and must outlive its editors.
 */
#include "ui/lists/cell_editors.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>

#include "ui/layout/toolkit_messages.h"

namespace {

constexpr int kEditWidthMargin = 5;

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

void ReturnFocus(CellEditHost* host) {
    if (QWidget* list = host->EditHostWidget()) list->setFocus(Qt::OtherFocusReason);
}

// A popup opening or a window switch is no end of the edit.
bool EndsEdit(const QFocusEvent& event) {
    return event.reason() != Qt::PopupFocusReason && event.reason() != Qt::ActiveWindowFocusReason;
}

}  // namespace

bool IsCellEditorKey(const QKeyEvent& event, bool withDeleteAndControl) {
    const int key = event.key();
    if (IsEnterKey(key) || key == Qt::Key_Escape) return true;
    return withDeleteAndControl && (key == Qt::Key_Delete || (event.modifiers() & Qt::ControlModifier));
}

// --- CEditItem ---

CEditItem::CEditItem(CellEditHost* host, QWidget* parent, int row, int column, const QString& text)
    : QLineEdit(parent), host_(host), row_(row), column_(column) {
    if (QWidget* list = host->EditHostWidget()) setFont(list->font());
    setText(text);
    show();
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

bool CEditItem::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key to this editor as an ordinary press instead
    // of firing a shortcut bound to it.
    if (event->type() == QEvent::ShortcutOverride && IsCellEditorKey(*static_cast<QKeyEvent*>(event), true)) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void CEditItem::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || IsEnterKey(event->key())) {
        // Set before the focus moves, because setFocus can run focusOutEvent at once, and that
        // reads the flag.
        cancelled_ = event->key() == Qt::Key_Escape;
        event->accept();
        ReturnFocus(host_);
        return;
    }
    QLineEdit::keyPressEvent(event);
    // Keys the line edit left unhandled are accepted too, so that they do not travel on to the
    // parent.
    event->accept();
    WidenToText();
}

// Grows to the text's width plus 5, never past the parent's right edge and
// never narrower than it was.
void CEditItem::WidenToText() {
    const int wanted = fontMetrics().horizontalAdvance(text()) + kEditWidthMargin;
    if (width() >= wanted || !parentWidget()) return;
    const int widest = parentWidget()->width() - x();
    // At x 200 in a parent 280 wide, a 60 wide editor that wants 95 gets 80.
    resize(std::max(width(), std::min(wanted, widest)), height());
}

void CEditItem::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (finished_ || !EndsEdit(*event)) return;
    // Marked before the report, since the host's work or the hide below may take the focus again
    // and re-enter here.
    finished_ = true;
    host_->OnEndLabelEdit(row_, column_, cancelled_ ? std::nullopt : std::optional<QString>(text()));
    hide();
    // Deletion waits for the event loop because this handler is still running on the object.
    deleteLater();
}

// --- CComboItem ---

CComboItem::CComboItem(CellEditHost* host, QWidget* parent, int row, int column, const QStringList& entries)
    : QComboBox(parent), host_(host), entries_(entries), column_(column), row_(row) {
    setEditable(false);
    if (QWidget* list = host->EditHostWidget()) setFont(list->font());
    addItems(entries_);
    // Adding entries to an empty box selects the first one; clearing that lets Finish tell an edit
    // without a choice.
    setCurrentIndex(-1);
    view()->installEventFilter(this);
    if (QWidget* container = view()->parentWidget()) container->installEventFilter(this);
    show();
    setFocus(Qt::OtherFocusReason);
}

bool CComboItem::HandleKey(int key) {
    if (key != Qt::Key_Escape && !IsEnterKey(key)) return false;
    cancelled_ = key == Qt::Key_Escape;
    return true;
}

// The drop-down closes before it applies a chosen entry, so the edit ends
// once that is done; also when the focus had already left with it open.
void CComboItem::hidePopup() {
    QComboBox::hidePopup();
    if (finished_) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Moving the focus usually ends the edit through focusOutEvent already; the Finish
            // after it covers an editor that no longer had the focus.
            ReturnFocus(host_);
            Finish();
        },
        Qt::QueuedConnection);
}

bool CComboItem::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && IsCellEditorKey(*static_cast<QKeyEvent*>(event), false)) {
        event->accept();
        return true;
    }
    return QComboBox::event(event);
}

// Escape and Enter in the open drop-down still count as the editor's keys.
bool CComboItem::eventFilter(QObject* watched, QEvent* event) {
    // The key is noted but still passed on, so the drop-down closes by its own handling and
    // hidePopup then ends the edit.
    if ((watched == view() || watched == view()->parentWidget()) && event->type() == QEvent::KeyPress)
        HandleKey(static_cast<QKeyEvent*>(event)->key());
    return QComboBox::eventFilter(watched, event);
}

void CComboItem::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event->key())) {
        event->accept();
        ReturnFocus(host_);
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CComboItem::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // An open drop-down holds the edit; hidePopup ends it later.
    if (EndsEdit(*event) && !view()->isVisible()) Finish();
}

// The record goes to the list only when an entry is selected; the owner
// hears of the end in every case.
void CComboItem::Finish() {
    if (finished_) return;
    finished_ = true;
    if (currentIndex() >= 0)
        host_->OnEndLabelEdit(row_, column_, cancelled_ ? std::nullopt : std::optional<QString>(currentText()));
    // Row 12, column 3 travels as 12003; columns must stay below 1000, or row 2, column 1000 would
    // read as row 3, column 0.
    PostAppMessage(host_->EditOwnerTarget(), WM_CELL_EDIT_DONE, WPARAM(CellCode(row_, column_)), 2);
    hide();
    deleteLater();
}

// --- CDateTimeItem ---

CDateTimeItem::CDateTimeItem(CellEditHost* host, QWidget* parent, int row, int column, const QTime& time)
    : QTimeEdit(parent), host_(host), row_(row), column_(column) {
    // This is also the format of the reported text, such as 07:05:09.
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setTime(time);
    show();
    setFocus(Qt::OtherFocusReason);
}

bool CDateTimeItem::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && IsCellEditorKey(*static_cast<QKeyEvent*>(event), false)) {
        event->accept();
        return true;
    }
    return QTimeEdit::event(event);
}

void CDateTimeItem::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || IsEnterKey(event->key())) {
        cancelled_ = event->key() == Qt::Key_Escape;
        event->accept();
        ReturnFocus(host_);
        return;
    }
    QTimeEdit::keyPressEvent(event);
}

void CDateTimeItem::focusOutEvent(QFocusEvent* event) {
    // The base class runs first so that typed digits are settled before text() is read.
    QTimeEdit::focusOutEvent(event);
    if (finished_ || !EndsEdit(*event)) return;
    finished_ = true;
    host_->OnEndLabelEdit(row_, column_, cancelled_ ? std::nullopt : std::optional<QString>(text()));
    PostAppMessage(host_->EditOwnerTarget(), WM_CELL_EDIT_DONE, WPARAM(CellCode(row_, column_)), 3);
    hide();
    deleteLater();
}
