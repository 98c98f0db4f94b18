// The rows of a report list in displayed order: each row's cell texts, its
// check state and its item data. The texts of all rows lie together in a
// ListRowTexts, so a fill or an emptying of many rows costs no allocation
// per row or cell. A sort reorders the rows in place (their texts stay where
// they are) and the view's selection and current row follow their rows.
// User-interface thread only.
#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/lists/list_row_texts.h"

class ReportListModel : public QAbstractTableModel {
public:
    explicit ReportListModel(QObject* parent = nullptr);
    ~ReportListModel() override;

    // Column 0 carries a check box (Qt::CheckStateRole) when set.
    void SetCheckable(bool checkable);
    bool IsCheckable() const { return checkable_; }

    // Inserts a column at `column` (clamped to the count) with its caption
    // and alignment; answers its index.
    int InsertColumn(int column, const QString& caption, Qt::Alignment alignment);
    QString Caption(int column) const;
    Qt::Alignment ColumnAlignment(int column) const;

    // Inserts a row with `text` in column 0 at `row` (clamped to the count);
    // answers its index.
    int InsertRow(int row, const QString& text);
    bool RemoveRow(int row);
    void Clear();
    // Appends `count` rows whose cells `fill(row, cells)` writes (cells comes
    // empty; fewer cells than columns leave the rest empty, extra ones are
    // dropped): one insertion for the whole range, so a view hears of the
    // rows once rather than of every row and cell.
    using RowFill = std::function<void(int row, std::vector<QString>& cells)>;
    void AppendRows(int count, const RowFill& fill);

    // Out of range rows or columns: nothing is set, and the readers answer
    // empty, 0 or false.
    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    bool SetItemData(int row, intptr_t data);
    intptr_t ItemData(int row) const;
    bool SetChecked(int row, bool checked);
    bool IsChecked(int row) const;

    // Stable sort of the rows by the texts of `column`, each text read once
    // (ListSortKey). Selection and current row follow their rows.
    void Sort(int column, bool ascending, const QCollator& collator);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        ListRowTexts::Span texts;
        intptr_t data = 0;
        bool checked = false;
    };
    struct Column {
        QString caption;
        Qt::Alignment alignment;
    };
    bool ValidRow(int row) const { return row >= 0 && row < int(rows_.size()); }
    void CompactTextsIfWorth();

    std::vector<Row> rows_;
    ListRowTexts texts_;
    std::vector<Column> columns_;
    bool checkable_ = false;
};
