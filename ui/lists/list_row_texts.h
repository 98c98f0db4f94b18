// The cell texts of a list's rows, kept together in one run of characters
// rather than as a string per cell: filling or emptying a list of many rows
// allocates nothing per row or cell and frees nothing per row, and an
// emptied store keeps its room for the next fill (it never holds more than
// its largest content and the dead copies allowed below).
//
// A row's texts are reached through the Span the store hands back. A row
// that changes is written again after the others (in place when it is the
// last one written) and its old copy is dead; the owner of the spans calls
// CompactRows when WorthCompacting says the dead copies outweigh the live
// ones.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

class ListRowTexts {
public:
    // bounds_[first .. first + cells] are the character offsets where the
    // row's cells begin, the last one where its last cell ends.
    struct Span {
        size_t first = 0;
        size_t cells = 0;
    };

    // A row of the first `count` texts of `cells`.
    Span Append(const std::vector<QString>& cells, size_t count);
    // Empty past the row's cells.
    QStringView Cell(Span row, size_t column) const;
    // The row's texts with `column` set to `text`; cells between the row's
    // last one and `column` come empty. `row` is updated.
    void SetCell(Span& row, size_t column, QStringView text);
    // An empty cell inserted before `column`; nothing when the row has no
    // cell there.
    void InsertEmptyCell(Span& row, size_t column);
    // The row's copy is dead from now on.
    void Release(Span row);
    void Clear();

    bool WorthCompacting() const;
    // Rewrites the live rows, in the order given, without the dead copies;
    // `spanOf(row)` answers a reference to each row's Span.
    template <typename Rows, typename SpanOf>
    void CompactRows(Rows& rows, SpanOf spanOf) {
        ListRowTexts compacted;
        compacted.chars_.reserve(chars_.size() - deadChars_);
        compacted.bounds_.reserve(bounds_.size() - deadBounds_);
        for (auto& row : rows) {
            Span& span = spanOf(row);
            span = compacted.CopyRow(*this, span);
        }
        *this = std::move(compacted);
    }

private:
    Span CopyRow(const ListRowTexts& from, Span row);
    bool IsLast(Span row) const { return row.first + row.cells + 1 == bounds_.size(); }
    // Drops the row's cells from `column` on; the row must be the last one.
    void TruncateLast(Span& row, size_t column);
    void AppendCell(Span& row, QStringView text);

    std::vector<char16_t> chars_;
    std::vector<size_t> bounds_;
    size_t deadChars_ = 0;
    size_t deadBounds_ = 0;
};
