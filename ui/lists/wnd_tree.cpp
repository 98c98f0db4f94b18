/*
 * Paints a short tree of rows and turns clicks into page switches on the owner. The constructor
 * fills groups_, and painting lays the rows out: DrawItems stores the row rectangles in the items
 * as it draws. HitTest reads those stored rectangles, so mouse handling works on the latest
 * painting and finds nothing before the first one. A click goes from ClickAt through SelectItem,
 * which records the selection and asks for a repaint, to OnSelChanged, which maps the item's id to
 * a page.
 */
#include "ui/lists/wnd_tree.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "app/language.h"
#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "ui/lists/curve_page_switch.h"
#include "ui/skin/img_base.h"
#include "ui/skin/skin_drawing.h"

namespace {

constexpr int kTreeRowHeight = 20;
constexpr int kTreeRowsBeforeShrinking = 8;
constexpr int kTreeChildIndent = 5;
constexpr int kTreeMarkSize = 10;
constexpr int kTreeLeftPiece = 5;
constexpr int kTreeRightPiece = 6;
constexpr int kTreeFontHeight = 12;

QString TreeImagePath(const char* name) {
    // The parts are joined without a separator, so the theme folder has to end in one.
    return CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("tree/") + QLatin1String(name);
}

void DrawTreeImage(gui::Dc& dc, const char* name, const RECT& rect) {
    // The image is loaded again at each draw; one that fails to load or has no width is skipped,
    // and what lies under it stays visible.
    auto image = CreateImgObject(1);
    if (image->Load(TreeImagePath(name)) && image->IsValid() && image->Width() > 0) image->DrawInRect(dc, &rect);
}

// The row's font: 12 pixels, or the row's height when that is smaller, and
// smaller still until a line of it (accents above capitals included) fits in
// the row rather than being cut by its edges.
QFont TreeRowFont(int rowHeight, int weight) {
    // A 10-pixel row starts at size 10 rather than 12. The loop below stops at size 1 even if a
    // line of that font is still too high.
    int size = std::min(kTreeFontHeight, rowHeight);
    QFont font = CreateIconTitleFont(size, weight);
    while (size > 1 && QFontMetrics(font).height() > rowHeight) font = CreateIconTitleFont(--size, weight);
    return font;
}

}  // namespace

CWndTree::CWndTree(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt reports moves only while a button is held, and the hover row would not
    // follow the pointer.
    setMouseTracking(true);
    BuildItems();
}

CWndTree::~CWndTree() { Clear(); }

void CWndTree::AddItem(std::vector<TreeItem>& group, const QString& text, int id) {
    TreeItem item;
    item.text = text.left(127);
    item.id = id;
    group.push_back(item);
}

// Only the first group is shown; the two others the panel once had are not
// built.
void CWndTree::BuildItems() {
    std::vector<TreeItem> first;
    AddItem(first, CLanguage::GetString(10319), 1000);
    // The first item of a group is its header, and its flag alone decides whether the rows below
    // it are drawn; left at 0, the group would start closed.
    first.front().expanded = 1;
    AddItem(first, CLanguage::GetString(10318), 2002);
    AddItem(first, CLanguage::GetString(10316), 2003);
    AddItem(first, QStringLiteral("IO"), 2005);
    groups_.push_back(std::move(first));
    // Set directly rather than through SelectItem, so the header row starts out selected without a
    // page switch.
    selectedGroup_ = 0;
    selectedItem_ = 0;
}

void CWndTree::Clear() {
    groups_.clear();
    selectedGroup_ = selectedItem_ = -1;
    hoverGroup_ = hoverItem_ = -1;
}

bool CWndTree::IsItem(int group, int item) const {
    // The group is checked first because groups_[group] is read for the item's bound.
    return group >= 0 && group < int(groups_.size()) && item >= 0 && item < int(groups_[group].size());
}

// The two branches meet at 160 pixels, where 160 / 8 is 20 again. At 100 the integer division
// gives 12; below 8 it gives 0, and HitTest passes over such empty rows.
int CWndTree::GetItemMetrics() const {
    const int clientHeight = height();
    return clientHeight <= kTreeRowHeight * kTreeRowsBeforeShrinking ? clientHeight / kTreeRowsBeforeShrinking
                                                                     : kTreeRowHeight;
}

void CWndTree::SelectItem(int group, int item) {
    // Compared before the fields are overwritten. The fields are set before the owner is called,
    // so GetSelection already gives the new row inside ShowPage. A pair outside the groups is
    // stored as it is, and OnSelChanged then ignores it.
    const bool changed = group != selectedGroup_ || item != selectedItem_;
    selectedGroup_ = group;
    selectedItem_ = item;
    update();
    if (changed) OnSelChanged(group, item);
}

void CWndTree::OnSelChanged(int group, int item) {
    if (!owner_ || !IsItem(group, item)) return;
    const int id = groups_[group][item].id;
    // The header's id 1000 falls to the default, so selecting it moves the band but switches no
    // page.
    switch (id) {
        case 2002: owner_->ShowPage(0); break;
        case 2003: owner_->ShowPage(2); break;
        case 2005: owner_->ShowPage(1); break;
        case 3001:
            owner_->SetTemplateCurveId(3001);
            owner_->ShowPage(4);
            break;
        case 2001:
        case 2004:
        case 3002:
        case 4001:
        case 4002:
        case 4003:
        case 4004:
        case 4005:
            owner_->ShowPage(3);
            owner_->SetTemplateCurveId(id);
            break;
        default: break;
    }
}

std::pair<int, int> CWndTree::HitTest(QPoint point) const {
    for (int g = 0; g < int(groups_.size()); ++g)
        for (int i = 0; i < int(groups_[g].size()); ++i) {
            const RECT& r = groups_[g][i].rect;
            // Right and bottom edges lie outside, so touching rows share no pixel: with 20-pixel
            // rows, y = 20 belongs to the second.
            if (r.right > r.left && r.bottom > r.top && point.x() >= r.left && point.x() < r.right &&
                point.y() >= r.top && point.y() < r.bottom)
                return {g, i};
        }
    return {-1, -1};
}

void CWndTree::ClickAt(QPoint point) {
    const auto [g, i] = HitTest(point);
    if (g == -1 || i == -1) return;
    // A click never closes the row it hits, so clicking an open header leaves it open.
    groups_[g][i].expanded = 1;
    const int oldGroup = selectedGroup_;
    const int oldItem = selectedItem_;
    SelectItem(g, i);
    const bool changed = oldGroup != g || oldItem != i;
    // The old group still closes in the same repaint, since update() in SelectItem only schedules
    // one. A move within a group leaves that group open.
    if (changed && IsItem(oldGroup, oldItem) && oldGroup != g) groups_[oldGroup][0].expanded = 0;
}

void CWndTree::DrawItems(gui::Dc& dc, const RECT& client) {
    FillRectColor(dc, {client.left, client.top, client.right, client.top + kTreeRowHeight}, RGB(255, 255, 255));
    const RECT rest{client.left, client.top + kTreeRowHeight, client.right, client.bottom};
    GradientFillV(&dc, &rest, RGB(255, 255, 255), RGB(232, 232, 232));
    const int previousMode = dc.SetBkMode(gui::TRANSPARENT);
    const int rowHeight = GetItemMetrics();
    int y = client.top;
    for (int g = 0; g < int(groups_.size()); ++g) {
        auto& group = groups_[g];
        if (group.empty()) continue;
        group[0].rect = {client.left, y, client.right, y + rowHeight};
        DrawItem(dc, g, 0, group[0].rect, group[0]);
        y += rowHeight;
        for (int i = 1; i < int(group.size()); ++i) {
            if (group[0].expanded) {
                group[i].rect = {client.left, y, client.right, y + rowHeight};
                DrawItem(dc, g, i, group[i].rect, group[i]);
                y += rowHeight;
            } else {
                // Clears the rectangle of an earlier painting; otherwise a hidden row would still
                // take clicks where it used to be.
                group[i].rect = {0, 0, 0, 0};
            }
        }
    }
    dc.SetBkMode(previousMode);
}

void CWndTree::DrawSelection(gui::Dc& dc, const RECT& rect) const {
    // The end pieces keep their widths and the middle fills the gap: a row from 5 to 120 gives
    // 5-10, 114-120 and 10-114.
    DrawTreeImage(dc, "item_bk_left.bmp", {rect.left, rect.top, rect.left + kTreeLeftPiece, rect.bottom});
    DrawTreeImage(dc, "item_bk_right.bmp", {rect.right - kTreeRightPiece, rect.top, rect.right, rect.bottom});
    DrawTreeImage(dc, "item_bk_mid.bmp",
                  {rect.left + kTreeLeftPiece, rect.top, rect.right - kTreeRightPiece, rect.bottom});
}

void CWndTree::DrawItem(gui::Dc& dc, int group, int index, const RECT& rect, const TreeItem& item) const {
    const bool header = index == 0;
    RECT row = rect;
    if (!header) row.left += kTreeChildIndent;
    if (group == selectedGroup_ && index == selectedItem_) DrawSelection(dc, row);
    const int height = rect.bottom - rect.top;
    if (header) {
        // Centres the mark in a square as wide as the row is high: in a 20-pixel row it covers 5
        // to 15, and the header's text starts at 22.
        const int left = rect.left + (height - kTreeMarkSize) / 2;
        const int top = rect.top + (height - kTreeMarkSize) / 2;
        DrawTreeImage(dc, item.expanded ? "tree_sel.png" : "tree_normal.png",
                      {left, top, left + kTreeMarkSize, top + kTreeMarkSize});
    }
    gui::DcStateGuard guard(dc);
    dc.SelectFont(TreeRowFont(height, header ? 700 : 400));
    const RECT text{header ? rect.left + height + 2 : row.left, rect.top, rect.right, rect.bottom};
    dc.DrawText(item.text, text, gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_NOPREFIX);
}

// The widget's backing store already buffers the painting.
void CWndTree::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    DrawItems(dc, {0, 0, width(), height()});
}

void CWndTree::mouseMoveEvent(QMouseEvent* event) {
    const auto hit = HitTest(event->position().toPoint());
    // Repaints when the pointer enters another row or leaves the rows, not on moves within one.
    if (hit != std::make_pair(hoverGroup_, hoverItem_)) {
        hoverGroup_ = hit.first;
        hoverItem_ = hit.second;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

// The tree is a control and keeps its presses: passed on, they would reach
// the window under it, whose free area drags the main window.
void CWndTree::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ClickAt(event->position().toPoint());
    event->accept();
}

void CWndTree::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends the second press of a quick pair as a double click. The base handler then calls
    // mousePressEvent, so ClickAt runs twice; the second run finds the row already selected and
    // does not switch the page again.
    if (event->button() == Qt::LeftButton) ClickAt(event->position().toPoint());
    QWidget::mouseDoubleClickEvent(event);
}
