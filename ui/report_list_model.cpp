/*
 * Holds a flat table of text rows, each with an integer for the owner and a check mark, and serves
 * it to Qt views. Owners change it through the row, column and text methods; views read through
 * data() and headerData() and write through setData(), which ends in the same setters. Structural
 * changes are bracketed by Qt's begin and end calls, so views never keep stale positions. Rows may
 * hold fewer cells than there are columns, and a missing cell reads as empty text. Sorting moves
 * whole rows, so item data and check marks travel with the text.
 */
#include "ui/report_list_model.h"

#include <algorithm>
#include <numeric>

#include "ui/list_sort_key.h"

// Rows are held by pointer, so inserting, erasing and sorting move pointers rather than cell
// vectors.
struct ReportListModel::Row {
    std::vector<QString> cells;  // shorter than the columns: the rest are empty
    intptr_t data = 0;
    bool checked = false;
};

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Defined here because destroying the row pointers needs the complete Row type.
ReportListModel::~ReportListModel() = default;

// Only shows or hides the check boxes: the marks stay in the rows and reappear when it is turned
// on again.
void ReportListModel::SetCheckable(bool checkable) {
    if (checkable_ == checkable) return;
    checkable_ = checkable;
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0), {Qt::CheckStateRole});
}

int ReportListModel::InsertColumn(int column, const QString& caption, Qt::Alignment alignment) {
    // Clamped before the announcement, since Qt must be told the position really used; callers get
    // it back as the result.
    column = std::clamp(column, 0, int(columns_.size()));
    beginInsertColumns({}, column, column);
    columns_.insert(columns_.begin() + column, Column{caption, alignment});
    // Only rows with a cell at or after the new column need a gap. With cells A and B, inserting
    // at 1 gives A, empty, B; inserting at 2 changes nothing, as the missing cell already reads as
    // empty.
    for (auto& row : rows_)
        if (int(row->cells.size()) > column) row->cells.insert(row->cells.begin() + column, QString());
    endInsertColumns();
    return column;
}

QString ReportListModel::Caption(int column) const {
    return column >= 0 && column < int(columns_.size()) ? columns_[column].caption : QString();
}

Qt::Alignment ReportListModel::ColumnAlignment(int column) const {
    return column >= 0 && column < int(columns_.size()) ? columns_[column].alignment : Qt::AlignLeft;
}

int ReportListModel::InsertRow(int row, const QString& text) {
    // With three rows, 99 becomes 3 (append) and −5 becomes 0.
    row = std::clamp(row, 0, int(rows_.size()));
    beginInsertRows({}, row, row);
    auto entry = std::make_unique<Row>();
    entry->cells.push_back(text);
    rows_.insert(rows_.begin() + row, std::move(entry));
    endInsertRows();
    return row;
}

bool ReportListModel::RemoveRow(int row) {
    if (!ValidRow(row)) return false;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return true;
}

void ReportListModel::Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

// Adds many rows with a single notification to the views. With three rows present and a count of
// 2, rows 3 and 4 are announced and `fill` is called with those numbers and an empty cell vector
// each time. It runs between the begin and end calls, so it must not change the model itself.
void ReportListModel::AppendRows(int count, const RowFill& fill) {
    if (count <= 0) return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + count - 1);
    rows_.reserve(rows_.size() + size_t(count));
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_unique<Row>();
        entry->cells.reserve(columns_.size());
        fill(first + i, entry->cells);
        // Extra cells are cut off; a short row is left short.
        if (entry->cells.size() > columns_.size()) entry->cells.resize(columns_.size());
        rows_.push_back(std::move(entry));
    }
    endInsertRows();
}

bool ReportListModel::SetText(int row, int column, const QString& text) {
    if (!ValidRow(row) || column < 0 || column >= int(columns_.size())) return false;
    auto& cells = rows_[row]->cells;
    if (int(cells.size()) <= column) {
        // Empty text in a missing cell changes nothing visible, so the row stays short and no
        // signal is sent. Other text grows the row: writing column 3 of a one-cell row makes four
        // cells, with 1 and 2 empty.
        if (text.isEmpty()) return true;
        cells.resize(column + 1);
    }
    cells[column] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

QString ReportListModel::Text(int row, int column) const {
    if (!ValidRow(row) || column < 0) return {};
    const auto& cells = rows_[row]->cells;
    return column < int(cells.size()) ? cells[column] : QString();
}

bool ReportListModel::SetItemData(int row, intptr_t data) {
    if (!ValidRow(row)) return false;
    // No dataChanged is needed, as data() does not expose this value under any role.
    rows_[row]->data = data;
    return true;
}

// 0 also stands for an invalid row, so a stored 0 cannot be told apart from one.
intptr_t ReportListModel::ItemData(int row) const { return ValidRow(row) ? rows_[row]->data : 0; }

bool ReportListModel::SetChecked(int row, bool checked) {
    if (!ValidRow(row)) return false;
    rows_[row]->checked = checked;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    return true;
}

bool ReportListModel::IsChecked(int row) const { return ValidRow(row) && rows_[row]->checked; }

// Sorts a list of row numbers by keys made once per row, then applies that order to the rows and
// to Qt's persistent indexes. Columns a row has no cell for sort as empty text.
void ReportListModel::Sort(int column, bool ascending, const QCollator& collator) {
    const int count = int(rows_.size());
    if (count < 2) return;
    std::vector<ListSortKey> keys;
    keys.reserve(count);
    for (const auto& row : rows_)
        keys.emplace_back(column < int(row->cells.size()) ? row->cells[column] : QString(), collator);
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](int a, int b) {
        // Descending swaps the operands instead of negating the result, so equal rows still
        // compare as equal and the stable sort keeps their order in both directions.
        return ascending ? keys[a].Compare(keys[b]) < 0 : keys[b].Compare(keys[a]) < 0;
    });

    // Has to be sent before any row moves: views answer it by saving their selection and current
    // item as persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::unique_ptr<Row>> sorted(count);
    std::vector<int> newRowOf(count);
    for (int i = 0; i < count; ++i) {
        sorted[i] = std::move(rows_[order[i]]);
        // The inverse of `order`: with order {2, 0, 1}, old row 2 goes to 0, old row 0 to 1 and
        // old row 1 to 2. Persistent indexes know only their old row, so they need this direction.
        newRowOf[order[i]] = i;
    }
    rows_ = std::move(sorted);
    // Read after the first signal, so it includes the indexes views created in answer to it.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) after.push_back(index(newRowOf[old.row()], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ReportListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !ValidRow(index.row())) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return Text(index.row(), index.column());
        case Qt::CheckStateRole:
            if (checkable_ && index.column() == 0) return rows_[index.row()]->checked ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole: return QVariant::fromValue(ColumnAlignment(index.column()) | Qt::AlignVCenter);
        default: return {};
    }
}

bool ReportListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    if (role == Qt::CheckStateRole && checkable_ && index.column() == 0)
        return SetChecked(index.row(), value.toInt() == Qt::Checked);
    if (role == Qt::EditRole || role == Qt::DisplayRole) return SetText(index.row(), index.column(), value.toString());
    return false;
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return Caption(section);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ColumnAlignment(section) | Qt::AlignVCenter);
    return {};
}

// Items are not marked editable, so views open no text editor, although setData() accepts text
// from code.
Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (checkable_ && index.column() == 0) flags |= Qt::ItemIsUserCheckable;
    return flags;
}
