// The in-place editors a list opens over one cell: a line edit (CEditItem,
// id 4660), a drop-down list (CComboItem, id 4661) and a time editor
// (CDateTimeItem, id 4662). Each keeps Enter and Escape (the line edit also
// Delete and every Ctrl key) from the dialog around the list, ends its edit
// when it loses the focus (Escape cancels, Enter returns the focus to the
// list), reports to its list exactly once, and deletes itself later.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTimeEdit>

#include "ui/lists/cell_edit_host.h"

class CEditItem : public QLineEdit {
public:
    static constexpr int kControlId = 4660;
    // A child of `parent` (the list's viewport) showing `text`, selected,
    // with the focus.
    CEditItem(CellEditHost* host, QWidget* parent, int row, int column, const QString& text);
    int GetDlgCtrlID() const { return kControlId; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void WidenToText();

    CellEditHost* host_;
    int row_;
    int column_;
    bool cancelled_ = false;
    bool finished_ = false;
};

class CComboItem : public QComboBox {
public:
    static constexpr int kControlId = 4661;
    CComboItem(CellEditHost* host, QWidget* parent, int row, int column, const QStringList& entries);
    int GetDlgCtrlID() const { return kControlId; }
    const QStringList& Entries() const { return entries_; }
    // Closing the drop-down returns the focus to the list.
    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // False when the key was not one of the editor's own.
    bool HandleKey(int key);
    void Finish();

    CellEditHost* host_;
    QStringList entries_;
    int column_;
    int row_;
    bool cancelled_ = false;
    bool finished_ = false;
};

class CDateTimeItem : public QTimeEdit {
public:
    static constexpr int kControlId = 4662;
    CDateTimeItem(CellEditHost* host, QWidget* parent, int row, int column, const QTime& time);
    int GetDlgCtrlID() const { return kControlId; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CellEditHost* host_;
    int row_;
    int column_;
    bool cancelled_ = false;
    bool finished_ = false;
};

// True for the keys an editor keeps from the dialog round the list.
bool IsCellEditorKey(const QKeyEvent& event, bool withDeleteAndControl);
