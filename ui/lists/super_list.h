// The editable report list: standard drawing, one selected row always shown,
// check boxes in column 0. A click on a cell asks the owner's callback which
// editor the cell takes (1 text, 2 the rows of the cell's group, 3 a time,
// 4 "MP4"/"AVI"; anything else, or no callback, none) and opens it over the
// cell; the edited text comes back through OnEndLabelEdit. The drop-down and
// time editors post WM_CELL_EDIT_DONE to the owner's target. Delete removes
// the current row. User-interface thread only.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTreeView>

#include <functional>
#include <optional>

#include "platform/gui/app_message.h"
#include "ui/lists/cell_edit_host.h"

class ReportListModel;

class CSuperList : public QTreeView, public CellEditHost {
public:
    explicit CSuperList(QWidget* parent = nullptr);
    ~CSuperList() override;

    // The owner's answer to "which editor does this cell take".
    std::function<int(int row, int column)> editorKind;
    void SetMessageTarget(MessageTarget owner) { owner_ = std::move(owner); }

    int InsertColumn(int column, const QString& text, int format = 0, int width = -1);
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const;
    bool DeleteItem(int row);
    bool SetCheck(int row, bool checked = true);
    bool GetCheck(int row) const;
    // The current row, -1 when there is none.
    int GetSelectionMark() const;
    ReportListModel* Model() const { return model_; }
    // The entries the latest kind-2 editor was given.
    const QStringList& ComboEntries() const { return comboEntries_; }

    // Opens the cell's editor as a click on it does.
    void OnClick(int row, int column);

    void OnEndLabelEdit(int row, int column, std::optional<QString> text) override;
    QWidget* EditHostWidget() override { return this; }
    MessageTarget EditOwnerTarget() const override { return owner_; }

    // The editor's rectangle over a cell whose viewport rectangle is `cell`:
    // a cell out at the left or right starts at 0 after the list scrolls by
    // `*scrollBy`; the right edge is cut at the client's.
    static QRect EditorRect(const QRect& cell, int columnWidth, int clientWidth, int* scrollBy);
    // The time a cell's text gives, read as "%d:%d:%d" up to the first field
    // that cannot be read (the rest 0); empty for texts of 5 characters or
    // fewer and for times out of range.
    static std::optional<QTime> CellTime(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ReportListModel* model_;
    MessageTarget owner_;
    QStringList comboEntries_;
};
