/*
 * Rows are small records holding a span into one shared text store, so sorting them moves no
 * characters. Changes that a view can see are announced through Qt's model signals; SetItemData
 * changes a value that data() doesn't serve and stays silent. Rewritten and removed texts leave
 * dead copies, so InsertColumn, RemoveRow and SetText give the store a chance to compact, which
 * rewrites the spans in rows_. A span copied out of a row is therefore stale after such a call.
 */
#include "ui/lists/report_list_model.h"

#include <algorithm>
#include <numeric>

#include "ui/lists/list_sort_key.h"

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

ReportListModel::~ReportListModel() = default;

void ReportListModel::SetCheckable(bool checkable) {
    if (checkable_ == checkable) return;
    checkable_ = checkable;
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0), {Qt::CheckStateRole});
}

int ReportListModel::InsertColumn(int column, const QString& caption, Qt::Alignment alignment) {
    column = std::clamp(column, 0, int(columns_.size()));
    beginInsertColumns({}, column, column);
    columns_.insert(columns_.begin() + column, Column{caption, alignment});
    // Cells from this column on move up by one in the row's span; a row too short to have a cell
    // there is left alone and reads empty.
    for (Row& row : rows_) texts_.InsertEmptyCell(row.texts, size_t(column));
    CompactTextsIfWorth();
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
    row = std::clamp(row, 0, int(rows_.size()));
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, Row{texts_.Append({text}, 1)});
    endInsertRows();
    return row;
}

bool ReportListModel::RemoveRow(int row) {
    if (!ValidRow(row)) return false;
    beginRemoveRows({}, row, row);
    // The span must be released while the row still exists, and compaction waits until the row is
    // erased, as it copies the texts of whatever is in rows_.
    texts_.Release(rows_[row].texts);
    rows_.erase(rows_.begin() + row);
    CompactTextsIfWorth();
    endRemoveRows();
    return true;
}

void ReportListModel::Clear() {
    beginResetModel();
    rows_.clear();
    texts_.Clear();
    endResetModel();
}

void ReportListModel::AppendRows(int count, const RowFill& fill) {
    // A zero count would give beginInsertRows a last row before its first.
    if (count <= 0) return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + count - 1);
    rows_.reserve(rows_.size() + size_t(count));
    std::vector<QString> cells;
    cells.reserve(columns_.size());
    for (int i = 0; i < count; ++i) {
        // clear keeps the vector's capacity, so one buffer serves the whole run.
        cells.clear();
        fill(first + i, cells);
        rows_.push_back(Row{texts_.Append(cells, columns_.size())});
    }
    endInsertRows();
}

bool ReportListModel::SetText(int row, int column, const QString& text) {
    if (!ValidRow(row) || column < 0 || column >= int(columns_.size())) return false;
    ListRowTexts::Span& texts = rows_[row].texts;
    // A cell past the row's span already reads as empty, so nothing is stored and no signal goes
    // out.
    if (size_t(column) >= texts.cells && text.isEmpty()) return true;
    texts_.SetCell(texts, size_t(column), text);
    // This may rewrite the span behind texts, but rows_ itself isn't resized, so the reference
    // stays valid.
    CompactTextsIfWorth();
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

QString ReportListModel::Text(int row, int column) const {
    if (!ValidRow(row) || column < 0) return {};
    // The view points into the shared store, which a later write may move, so callers get their
    // own copy.
    return texts_.Cell(rows_[row].texts, size_t(column)).toString();
}

bool ReportListModel::SetItemData(int row, intptr_t data) {
    if (!ValidRow(row)) return false;
    rows_[row].data = data;
    return true;
}

intptr_t ReportListModel::ItemData(int row) const { return ValidRow(row) ? rows_[row].data : 0; }

bool ReportListModel::SetChecked(int row, bool checked) {
    if (!ValidRow(row)) return false;
    rows_[row].checked = checked;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    return true;
}

bool ReportListModel::IsChecked(int row) const { return ValidRow(row) && rows_[row].checked; }

void ReportListModel::Sort(int column, bool ascending, const QCollator& collator) {
    const int count = int(rows_.size());
    if (count < 2) return;
    std::vector<ListSortKey> keys;
    keys.reserve(count);
    // Keys are numbered by the row's present position; only the index list below is sorted, so the
    // keys stay put.
    for (int row = 0; row < count; ++row) keys.emplace_back(Text(row, column), collator);
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](int a, int b) {
        // Descending swaps the operands rather than reversing the result, so rows with equal keys
        // keep their order both ways.
        return ascending ? keys[a].Compare(keys[b]) < 0 : keys[b].Compare(keys[a]) < 0;
    });

    // Sent before any row moves, because views and selection models save their positions in
    // response.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted(count);
    std::vector<int> newRowOf(count);
    for (int i = 0; i < count; ++i) {
        // With order {2, 0, 1} the old row 2 comes first and newRowOf becomes {1, 2, 0}: old row 0
        // goes to 1, 1 to 2 and 2 to 0.
        sorted[i] = rows_[order[i]];
        newRowOf[order[i]] = i;
    }
    rows_ = std::move(sorted);
    // Read only after the signal above, since a selection model may make new persistent indexes
    // while handling it.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) after.push_back(index(newRowOf[old.row()], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rows changed or removed leave dead copies of their texts behind.
void ReportListModel::CompactTextsIfWorth() {
    if (texts_.WorthCompacting()) texts_.CompactRows(rows_, [](Row& row) -> ListRowTexts::Span& { return row.texts; });
}

int ReportListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells of a table have no children.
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
            if (checkable_ && index.column() == 0) return rows_[index.row()].checked ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole: return QVariant::fromValue(ColumnAlignment(index.column()) | Qt::AlignVCenter);
        default: return {};
    }
}

bool ReportListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    // A partly checked value counts as unchecked, as only Qt::Checked compares equal.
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

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (checkable_ && index.column() == 0) flags |= Qt::ItemIsUserCheckable;
    return flags;
}
