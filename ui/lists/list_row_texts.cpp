/*
 * Rows share one run of characters, chars_, and one run of offsets, bounds_; a Span names a row's
 * first bound and its cell count, so n cells take n + 1 bounds. A row that is not changed in place
 * is written again at the end and its old copy counted dead, which changes the caller's Span.
 * WorthCompacting weighs the dead share, and CopyRow carries a row over from another store.
 */
#include "ui/lists/list_row_texts.h"

#include <algorithm>

namespace {

// Below these a store is too small for its dead copies to matter.
constexpr size_t kDeadCharsWorthCompacting = 4096;
constexpr size_t kDeadBoundsWorthCompacting = 1024;

}  // namespace

ListRowTexts::Span ListRowTexts::Append(const std::vector<QString>& cells, size_t count) {
    Span row{bounds_.size(), 0};
    // With ten characters stored, appending the cells "ab" and "" adds the bounds 10, 12, 12.
    bounds_.push_back(chars_.size());
    count = std::min(count, cells.size());
    for (size_t column = 0; column < count; ++column) AppendCell(row, cells[column]);
    return row;
}

QStringView ListRowTexts::Cell(Span row, size_t column) const {
    if (column >= row.cells) return {};
    const size_t begin = bounds_[row.first + column];
    return QStringView(chars_.data() + begin, qsizetype(bounds_[row.first + column + 1] - begin));
}

void ListRowTexts::SetCell(Span& row, size_t column, QStringView text) {
    if (IsLast(row) && column + 1 >= row.cells) {
        // The last row written, at or past its last cell (a row filled cell
        // by cell): changed where it lies.
        TruncateLast(row, std::min(column, row.cells));
        while (row.cells < column) AppendCell(row, {});
        AppendCell(row, text);
        return;
    }
    // Copied out first: writing the row again may move the characters.
    std::vector<QString> cells(std::max(row.cells, column + 1));
    for (size_t i = 0; i < row.cells; ++i) cells[i] = Cell(row, i).toString();
    cells[column] = text.toString();
    Release(row);
    row = Append(cells, cells.size());
}

void ListRowTexts::InsertEmptyCell(Span& row, size_t column) {
    if (column >= row.cells) return;
    std::vector<QString> cells;
    cells.reserve(row.cells + 1);
    for (size_t i = 0; i < row.cells; ++i) cells.push_back(Cell(row, i).toString());
    cells.insert(cells.begin() + qsizetype(column), QString());
    Release(row);
    row = Append(cells, cells.size());
}

void ListRowTexts::Release(Span row) {
    // Nothing is erased here, so the Spans of other rows stay valid.
    deadChars_ += bounds_[row.first + row.cells] - bounds_[row.first];
    deadBounds_ += row.cells + 1;
}

void ListRowTexts::Clear() {
    chars_.clear();
    bounds_.clear();
    deadChars_ = 0;
    deadBounds_ = 0;
}

bool ListRowTexts::WorthCompacting() const {
    // Of 12000 characters, 5000 dead are not enough, 7000 are. Bounds are weighed apart, since
    // empty cells add bounds but no characters.
    return (deadChars_ > kDeadCharsWorthCompacting && deadChars_ * 2 > chars_.size()) ||
           (deadBounds_ > kDeadBoundsWorthCompacting && deadBounds_ * 2 > bounds_.size());
}

ListRowTexts::Span ListRowTexts::CopyRow(const ListRowTexts& from, Span row) {
    Span copy{bounds_.size(), 0};
    bounds_.push_back(chars_.size());
    // `from` must be another store: appending may move chars_ under the view being copied.
    for (size_t column = 0; column < row.cells; ++column) AppendCell(copy, from.Cell(row, column));
    return copy;
}

void ListRowTexts::TruncateLast(Span& row, size_t column) {
    chars_.resize(bounds_[row.first + column]);
    // Keeps the start bound of the first cell cut, which is also the end of the cell before it.
    bounds_.resize(row.first + column + 1);
    row.cells = column;
}

void ListRowTexts::AppendCell(Span& row, QStringView text) {
    chars_.insert(chars_.end(), text.utf16(), text.utf16() + text.size());
    bounds_.push_back(chars_.size());
    ++row.cells;
}
