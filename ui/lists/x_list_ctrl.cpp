/*
 * Puts a row-and-column interface over a ReportListModel and supplies the colours and sorting of
 * the list. Cell, check and item-data calls go straight to the model; relation and status values
 * are kept as cell texts in the columns named by SetSpecialColumns. A header click runs
 * OnColumnClick, which goes through SortColumn to set the header's arrow and reorder the model.
 * While painting, the delegate asks the list for row colours and the check box, and PaintEmptyArea
 * then fills what the rows leave with the same stripes.
 */
#include "ui/lists/x_list_ctrl.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <QProxyStyle>

#include <algorithm>

#include "platform/gui/dc.h"
#include "ui/lists/list_ctrl_styles.h"
#include "ui/lists/list_sort_key.h"
#include "ui/lists/report_list_model.h"
#include "ui/lists/report_view_setup.h"
#include "ui/lists/sort_header_ctrl.h"
#include "ui/lists/x_list_delegate.h"

namespace {

constexpr COLORREF kOddRow = RGB(227, 227, 227);
constexpr COLORREF kEvenRow = RGB(250, 250, 250);
constexpr COLORREF kCheckBoxFace = RGB(222, 227, 233);
constexpr COLORREF kCheckBoxFrame = RGB(118, 127, 142);
constexpr COLORREF kCheckBoxTick = RGB(63, 79, 106);

// The position is the status kind: SetItemStatus indexes this array, GetItemStatus searches it and
// the constructor pairs it with colours, so the order must not change.
const QString kStatusTexts[] = {QStringLiteral("Normal"), QStringLiteral("Online"), QStringLiteral("Offline"),
                                QStringLiteral("Warning"), QStringLiteral("ConfirmedWarning")};

// The format is compared as a whole value, so one with further bits set aligns left.
Qt::Alignment AlignmentOfFormat(int format) {
    if (format == LVCFMT_RIGHT) return Qt::AlignRight;
    if (format == LVCFMT_CENTER) return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// The list draws every pixel of its rows itself: no row panel or focus
// frame of the style over or under them.
class CXListRowStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect || element == PE_PanelItemViewRow) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

CXListCtrl::CXListCtrl(QWidget* parent)
    : QTreeView(parent),
      model_(new ReportListModel(this)),
      header_(new CSortHeaderCtrl(this)),
      statusColors_{{kStatusTexts[0], RGB(0, 0, 0)},
                    {kStatusTexts[1], RGB(0, 153, 0)},
                    {kStatusTexts[2], RGB(0, 0, 0)},
                    {kStatusTexts[3], RGB(255, 0, 0)},
                    {kStatusTexts[4], RGB(237, 35, 235)}},
      collator_(QLocale::system()) {
    setHeader(header_);
    setModel(model_);
    setItemDelegate(new CXListDelegate(this));
    auto* rowStyle = new CXListRowStyle;
    // setStyle does not take ownership, so the list becomes the style's parent and deletes it.
    rowStyle->setParent(this);
    setStyle(rowStyle);
    SetUpReportView(*this, QAbstractItemView::ExtendedSelection);
    // With the view's own sorting on, a header click would sort the model a second time, past
    // OnColumnClick and its order flag.
    setSortingEnabled(false);
    header_->setSectionsClickable(true);  // after the view's own set-up, which turns it off
    connect(header_, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
}

CXListCtrl::~CXListCtrl() = default;

int CXListCtrl::InsertColumn(int column, const QString& text, int format, int width, int /*subItem*/) {
    header_->AddColumn(text, format);
    const int at = model_->InsertColumn(column, text, AlignmentOfFormat(format));
    // The section exists only once the model has the column, so the width comes last; a negative
    // width keeps the header's default.
    if (width >= 0) header_->resizeSection(at, width);
    return at;
}

int CXListCtrl::GetColumnCount() const { return model_->columnCount(); }

QString CXListCtrl::GetColumnHeading(int column) const { return header_->Caption(column); }

void CXListCtrl::SetExtendedStyle(unsigned style) {
    // The flags are only stored here; the delegate reads them at each paint, hence the repaint.
    extendedStyle_ = style;
    viewport()->update();
}

int CXListCtrl::InsertItem(int row, const QString& text) { return model_->InsertRow(row, text); }

void CXListCtrl::AppendItems(int count, const ReportListModel::RowFill& fill) { model_->AppendRows(count, fill); }

bool CXListCtrl::SetItemText(int row, int column, const QString& text) { return model_->SetText(row, column, text); }

QString CXListCtrl::GetItemText(int row, int column) const { return model_->Text(row, column); }

int CXListCtrl::GetItemCount() const { return model_->rowCount(); }

bool CXListCtrl::DeleteItem(int row) { return model_->RemoveRow(row); }

bool CXListCtrl::DeleteAllItems() {
    model_->Clear();
    return true;
}

bool CXListCtrl::SetItemData(int row, intptr_t data) { return model_->SetItemData(row, data); }

intptr_t CXListCtrl::GetItemData(int row) const { return model_->ItemData(row); }

bool CXListCtrl::SetCheck(int row, bool checked) { return model_->SetChecked(row, checked); }

bool CXListCtrl::GetCheck(int row) const { return model_->IsChecked(row); }

std::vector<int> CXListCtrl::GetSelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    // The selection model gives rows in no promised order. A caller that deletes them should go
    // from the last to the first, since removing a row shifts those after it.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CXListCtrl::SetStatusColor(const QString& text, COLORREF colour) {
    statusColors_[text] = colour;
    viewport()->update();
}

COLORREF CXListCtrl::GetStatusColor(const QString& text) const {
    // A lookup with find leaves the map alone, where operator[] would add an entry for an unknown
    // text.
    const auto found = statusColors_.find(text);
    return found == statusColors_.end() ? RGB(0, 0, 0) : found->second;
}

// The relation and status calls below take their columns from here, so this comes first. While the
// status column is negative, GetRowTextColor gives black without reading a cell.
void CXListCtrl::SetSpecialColumns(int relationColumn, int statusColumn) {
    relationColumn_ = relationColumn;
    statusColumn_ = statusColumn;
}

// The number lives only as cell text, so it moves with its row in a sort.
void CXListCtrl::SetItemRelation(int row, int value) { SetItemText(row, relationColumn_, QString::number(value)); }

int CXListCtrl::GetItemRelation(int row) const { return int(LeadingInteger(GetItemText(row, relationColumn_))); }

void CXListCtrl::SetItemStatus(int row, int kind) {
    // Kind 3 writes "Warning"; kinds 0, 7 and -1 write "Normal".
    SetItemText(row, statusColumn_, kStatusTexts[kind >= 1 && kind <= 4 ? kind : 0]);
}

int CXListCtrl::GetItemStatus(int row) const {
    const QString text = GetItemText(row, statusColumn_);
    for (int kind = 0; kind < 5; ++kind)
        if (text == kStatusTexts[kind]) return kind;
    return -1;
}

void CXListCtrl::SetItemWarning(int row, int flag) {
    // A cleared flag empties the cell instead of writing "Normal", so GetItemStatus then gives -1,
    // not 0.
    SetItemText(row, statusColumn_, flag ? kStatusTexts[3] : QString());
    // The status colours the texts of the whole row, not just the cell that changed, so the
    // viewport is repainted.
    viewport()->update();
}

void CXListCtrl::SetItemConfirmedWarning(int row) {
    SetItemText(row, statusColumn_, kStatusTexts[4]);
    viewport()->update();
}

void CXListCtrl::SortColumn(int column, int ascending) {
    sortColumn_ = column;
    sortAscending_ = ascending;
    header_->SetSortArrow(column, ascending);
    model_->Sort(column, ascending != 0, collator_);
}

// Repeats the latest sort, for use after rows or texts change. Before the first sort the fields
// hold column 0 and 0, which sorts column 0 descending.
void CXListCtrl::Resort() { SortColumn(sortColumn_, sortAscending_); }

void CXListCtrl::OnColumnClick(int column) {
    // Runs before the sort, so afterwards a row's item data tells where it stood before the click.
    // Data a caller had stored there is lost.
    for (int row = 0, count = GetItemCount(); row < count; ++row) model_->SetItemData(row, row);
    // From the initial state a click on column 0 sorts ascending and the next one descending; a
    // click on another column starts ascending again.
    const int ascending = (column != sortColumn_ || sortAscending_ == 0) ? 1 : 0;
    SortColumn(column, ascending);
}

// Both arguments are used as current row numbers, and the sort column and direction come from the
// latest SortColumn.
int CXListCtrl::CompareItems(intptr_t a, intptr_t b) const {
    return CompareCellTexts(GetItemText(int(a), sortColumn_), GetItemText(int(b), sortColumn_), sortAscending_ != 0,
                            collator_);
}

COLORREF CXListCtrl::GetRowBkColor(int row) const { return row % 2 ? kOddRow : kEvenRow; }

COLORREF CXListCtrl::GetRowTextColor(int row) const {
    if (statusColumn_ < 0) return RGB(0, 0, 0);
    return GetStatusColor(GetItemText(row, statusColumn_));
}

void CXListCtrl::DrawCheckBox(int row, int column, gui::Dc* dc, COLORREF textColour, COLORREF /*bkColour*/,
                              const RECT& rect, bool checked) const {
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top) return;
    const int h = rect.bottom - rect.top;
    // In a row from 0 to 18 the box spans 6 to 20 across and 2 to 16 down, a 14-pixel square that
    // grows with the row.
    RECT box{rect.left + 6, rect.top + 2, rect.left + h + 2, rect.bottom - 2};
    const QString text = GetItemText(row, column);
    if (text.isEmpty()) {
        const int width = box.right - box.left;
        // Moves the box to the middle and keeps its width: in a rectangle from 0 to 100 and 18
        // high, left is 50 - 7 - 1 = 42 and right is 56.
        box.left = rect.left + (rect.right - rect.left) / 2 - (h - 4) / 2 - 1;
        box.right = box.left + width;
    }
    gui::DcStateGuard guard(*dc);
    dc->SelectPen({gui::PenStyle::Solid, 1, kCheckBoxFrame});
    dc->SelectBrush({false, kCheckBoxFace});
    dc->Rectangle(box);
    if (checked) {
        dc->SelectPen({gui::PenStyle::Solid, 1, kCheckBoxTick});
        int x = box.left + 9;
        int y = box.top + 3;
        // Seven short vertical strokes from right to left form the tick. With the box at 6, 2 they
        // start at x = 15 down to 9, with tops at 5, 6, 7, 8, 7, 6, 5. The size is fixed and does
        // not follow the box.
        for (int stroke = 0; stroke < 7; ++stroke) {
            dc->MoveTo(x, y);
            dc->LineTo(x, y + 3);
            x -= 1;
            y += stroke < 3 ? 1 : -1;
        }
    }
    if (!text.isEmpty()) {
        dc->SetBkMode(gui::TRANSPARENT);
        dc->SetTextColor(textColour);
        dc->DrawText(text, {box.right + 8, rect.top, rect.right, rect.bottom},
                     gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_NOPREFIX);
    }
}

void CXListCtrl::SetRowHeight(int rowHeight) {
    rowHeight_ = rowHeight;
    // The delegate's sizeHint reads the setting, so the rows have to be measured again.
    scheduleDelayedItemsLayout();
}

void CXListCtrl::SetHideHorzScroll(int hide) {
    hideHorzScroll_ = hide;
    setHorizontalScrollBarPolicy(hide ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void CXListCtrl::paintEvent(QPaintEvent* event) {
    // The base class paints the rows first and ends its painter; PaintEmptyArea then opens its
    // own, as a device takes one painter at a time.
    QTreeView::paintEvent(event);
    PaintEmptyArea();
}

// Two-grey bands of the row height over everything the rows leave: right of
// the columns beside each row, and the whole width below the last row,
// continuing the rows' parity.
void CXListCtrl::PaintEmptyArea() {
    QPainter painter(viewport());
    gui::Dc dc(painter);
    const int width = viewport()->width();
    const int height = viewport()->height();
    // Right edge of the columns in viewport coordinates: 300 pixels of columns scrolled by 50 end
    // at 250.
    const int columnsRight = header_->length() - header_->offset();
    const int count = GetItemCount();
    int row = 0;
    int y = 0;
    if (count > 0) {
        // Starts at the topmost visible row, whose top may be negative when it is partly scrolled
        // out. If no row is found there, the bands start under the last row.
        const QModelIndex top = indexAt(QPoint(0, 0));
        row = top.isValid() ? top.row() : count;
        y = top.isValid() ? visualRect(top).top() : visualRect(model_->index(count - 1, 0)).bottom() + 1;
    }
    // Has to match the height the delegate gives the rows, or the stripes beside them drift. The
    // minimum of 1 keeps the loop advancing when an empty list has no size hint.
    const int band = rowHeight_ > 0 ? kRowHeight : std::max(1, sizeHintForRow(0));
    for (; y < height; ++row, y += band) {
        // With three 18-pixel rows, 250 pixels of columns and a viewport of 400 by 80, the bands
        // at 0, 18 and 36 run from 250 to 400, and those at 54 and 72 take the full width, the
        // last cut at 80.
        const int left = row < count ? columnsRight : 0;
        if (left < width) dc.FillSolidRect({left, y, width, std::min(y + band, height)}, GetRowBkColor(row));
    }
}

void CXListCtrl::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so the selection is already updated when a callback asks for it.
    QTreeView::mousePressEvent(event);
    const int row = indexAt(event->position().toPoint()).row();
    if (event->button() == Qt::LeftButton && itemClicked) itemClicked(row);
    if (event->button() == Qt::RightButton && itemRightClicked)
        itemRightClicked(row, event->globalPosition().toPoint());
}

void CXListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && itemDoubleClicked)
        itemDoubleClicked(indexAt(event->position().toPoint()).row());
}
