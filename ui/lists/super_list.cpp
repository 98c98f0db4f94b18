/*
 * Shows a report list with check boxes and opens an editor over a cell when it is clicked. Row and
 * cell calls go straight to the model, which holds the data. A left press first lets the tree view
 * handle the click, then OnClick asks editorKind which editor fits, scrolls the cell into view and
 * creates the editor over it. OnEndLabelEdit takes a finished text back and stores it in the
 * model.
 */
#include "ui/lists/super_list.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>

#include "app/language.h"
#include "ui/lists/cell_editors.h"
#include "ui/lists/list_ctrl_styles.h"
#include "ui/lists/report_list_model.h"
#include "ui/lists/report_view_setup.h"

namespace {

constexpr int kGroupEntryText = 10004;

Qt::Alignment SuperListAlignment(int format) {
    if (format == LVCFMT_RIGHT) return Qt::AlignRight;
    if (format == LVCFMT_CENTER) return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// Reads a decimal int as the C library's %d does; false when there is none.
bool ScanInt(const QString& text, int& at, int& value) {
    // Works on a copy of at, so a failed scan leaves the caller's position and value alone.
    int i = at;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const int digits = i;
    long long number = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // The cap at 2^40 keeps long digit runs from overflowing, yet lies beyond int, so the
        // clamp below still gives INT_MAX or INT_MIN.
        number = std::min<long long>(number * 10 + (text[i].unicode() - '0'), 1LL << 40);
        ++i;
    }
    if (i == digits) return false;
    value = int(std::clamp<long long>(negative ? -number : number, INT_MIN, INT_MAX));
    at = i;
    return true;
}

}  // namespace

// The model is a child of the list, so Qt deletes it with the list.
CSuperList::CSuperList(QWidget* parent) : QTreeView(parent), model_(new ReportListModel(this)) {
    model_->SetCheckable(true);
    setModel(model_);
    SetUpReportView(*this, QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(false);
}

CSuperList::~CSuperList() = default;

int CSuperList::InsertColumn(int column, const QString& text, int format, int width) {
    const int at = model_->InsertColumn(column, text, SuperListAlignment(format));
    // Uses the clamped index, not the one asked for, and only after the insertion has made the
    // section.
    if (width >= 0) header()->resizeSection(at, width);
    return at;
}

int CSuperList::InsertItem(int row, const QString& text) { return model_->InsertRow(row, text); }

bool CSuperList::SetItemText(int row, int column, const QString& text) { return model_->SetText(row, column, text); }

QString CSuperList::GetItemText(int row, int column) const { return model_->Text(row, column); }

int CSuperList::GetItemCount() const { return model_->rowCount(); }

bool CSuperList::DeleteItem(int row) { return model_->RemoveRow(row); }

bool CSuperList::SetCheck(int row, bool checked) { return model_->SetChecked(row, checked); }

bool CSuperList::GetCheck(int row) const { return model_->IsChecked(row); }

int CSuperList::GetSelectionMark() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QRect CSuperList::EditorRect(const QRect& cell, int columnWidth, int clientWidth, int* scrollBy) {
    int left = cell.left();
    *scrollBy = 0;
    // A cell cut off on the left is put at 0: with left -30 and a column width of 100, scrollBy is
    // -30 and the rectangle runs from 0 to 99. The caller must scroll by that amount for it to
    // cover the cell.
    if (left < 0 || left > clientWidth) {
        *scrollBy = left;
        left = 0;
    }
    const int right = std::min(left + columnWidth, clientWidth);
    return QRect(QPoint(left, cell.top()), QPoint(right - 1, cell.bottom()));
}

std::optional<QTime> CSuperList::CellTime(const QString& text) {
    // Five characters or fewer are refused, so "12:30" gives nothing, while "12:30 x" stops after
    // the minutes and gives 12:30:00.
    if (text.size() <= 5) return std::nullopt;
    int fields[3] = {0, 0, 0};
    int at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != ':') break;
            ++at;
        }
        if (!ScanInt(text, at, fields[i])) break;
    }
    const QTime time(fields[0], fields[1], fields[2]);
    if (!time.isValid()) return std::nullopt;
    return time;
}

void CSuperList::OnClick(int row, int column) {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);  // an open editor ends first
    // Without a callback the kind is 5, which opens nothing.
    const int kind = editorKind ? editorKind(row, column) : 5;
    if (kind < 1 || kind > 4) return;
    const QModelIndex index = model_->index(row, column);
    if (!index.isValid()) return;
    scrollTo(index, QAbstractItemView::EnsureVisible);
    int scrollBy = 0;
    // visualRect is read after scrollTo, which may have moved the cell; the rectangle returned
    // already allows for the scroll that follows.
    QRect rect = EditorRect(visualRect(index), columnWidth(column), viewport()->width(), &scrollBy);
    if (scrollBy != 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + scrollBy);
    const QString text = GetItemText(row, column);
    switch (kind) {
        case 1: {
            auto* editor = new CEditItem(this, viewport(), row, column, text);
            editor->setAlignment(model_->ColumnAlignment(column) | Qt::AlignVCenter);
            editor->setGeometry(rect);
            break;
        }
        case 2:
        case 4: {
            comboEntries_.clear();
            if (kind == 2) {
                const QString group = GetItemText(row, 0);
                // Gathers from the clicked row down, not from the top: with groups A, B, A, A a
                // click on row 2, counted from 0, lists rows 2 and 3.
                for (int r = row; r < GetItemCount(); ++r)
                    if (GetItemText(r, 0) == group)
                        comboEntries_.push_back(CLanguage::GetString(kGroupEntryText) + ' ' + GetItemText(r, 1));
            } else {
                comboEntries_ = {QStringLiteral("MP4"), QStringLiteral("AVI")};
            }
            auto* editor = new CComboItem(this, viewport(), row, column, comboEntries_);
            editor->setGeometry(rect);
            // The first entry beginning with the cell's text is preselected, so "mp" picks MP4.
            for (int i = 0; i < editor->count(); ++i)
                if (editor->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
                    editor->setCurrentIndex(i);
                    break;
                }
            editor->showPopup();
            break;
        }
        case 3: {
            // Grows the editor by 4 pixels above and 2 below, so a 20 pixel cell gets one of 26.
            rect.adjust(0, -4, 0, 2);
            QTime time = QTime::currentTime();
            if (const auto cellTime = CellTime(text)) time = *cellTime;
            auto* editor = new CDateTimeItem(this, viewport(), row, column, time);
            editor->setGeometry(rect);
            break;
        }
    }
}

// The row is redrawn with its first column left as it is.
void CSuperList::OnEndLabelEdit(int row, int column, std::optional<QString> text) {
    // Row -1 or a missing text stores nothing, though the repaint below still happens.
    if (row != -1 && text) SetItemText(row, column, *text);
    viewport()->update();
}

void CSuperList::mousePressEvent(QMouseEvent* event) {
    // The base class goes first so that its selection handling is done before an editor opens over
    // the cell.
    QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) OnClick(index.row(), index.column());
}

void CSuperList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        // The key is consumed even when no row is current, so the base class never sees Delete.
        const int mark = GetSelectionMark();
        if (mark >= 0) DeleteItem(mark);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}
