// The sortable list's header: gradient items framed in grey, their captions
// in the shared normal font, the sort column highlighted with an arrow up
// (ascending) or down. Painted off-screen and copied in one go.
#pragma once

#include <QDataStream>
#include <QHeaderView>
#include <QString>
#include <QStringList>

#include "platform/core/win_types.h"

class CSortHeaderCtrl : public QHeaderView {
public:
    explicit CSortHeaderCtrl(QWidget* parent = nullptr);

    // Appends a caption and the alignment mark of a column format ('0' left,
    // '1' centred, '2' right); the captions are drawn in this order.
    void AddColumn(const QString& caption, int format);
    QString Caption(int column) const { return column >= 0 && column < captions_.size() ? captions_[column] : QString(); }
    int GetItemCount() const { return int(captions_.size()); }
    // The least column width that shows `caption` whole, with the header's
    // inset and sort mark.
    static int WidthForCaption(const QString& caption);

    // Stores the sort column and direction and repaints.
    void SetSortArrow(int column, int ascending);
    int GetSortColumn() const { return sortColumn_; }
    int GetSortAscending() const { return sortAscending_; }

    // Stores the number of header items and each item's width, or loads such
    // a record: the widths are set only when the stored number equals the
    // current one. The widths of another header are read past, so the archive
    // stays in step; a record cut short or holding a negative width changes
    // nothing.
    void Serialize(QDataStream& archive, bool storing);

    // The style's height times the height factor (1.0).
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const float heightFactor_ = 1.0f;
    const COLORREF headerTextColor_ = RGB(0, 0, 0);
    QStringList captions_;
    QString alignments_ = QStringLiteral("1");
    int sortColumn_ = -1;
    int sortAscending_ = 1;
};
