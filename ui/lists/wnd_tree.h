// A small self-drawn list of groups with expandable items, on the theme's
// "tree/" images: a header row per group, its items below it while it is
// open, the selected row on the selection band. A click selects a row and
// opens its group (only the selection's group stays open); a changed
// selection switches the owner's curve page after the item's id. Rows are
// 20 pixels high, or an eighth of a client of 160 pixels or less.
// User-interface thread only.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

#include "platform/core/win_types.h"

namespace gui {
class Dc;
}
class CurvePageSwitch;

struct TreeItem {
    QString text;
    RECT rect{0, 0, 0, 0};  // the row of the latest painting; empty while not drawn
    int id = 0;
    int expanded = 0;
};

class CWndTree : public QWidget {
public:
    explicit CWndTree(QWidget* parent = nullptr);
    ~CWndTree() override;

    void SetOwnerDialog(CurvePageSwitch* owner) { owner_ = owner; }
    void SelectItem(int group, int item);
    std::pair<int, int> GetSelection() const { return {selectedGroup_, selectedItem_}; }
    std::pair<int, int> GetHover() const { return {hoverGroup_, hoverItem_}; }

    // (group, item) of the first drawn row holding the point; (-1, -1) for none.
    std::pair<int, int> HitTest(QPoint point) const;
    void ClickAt(QPoint point);
    int GetItemMetrics() const;
    const std::vector<std::vector<TreeItem>>& Groups() const { return groups_; }

    // Lays the rows out and paints them, as a paint does.
    void DrawItems(gui::Dc& dc, const RECT& client);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void BuildItems();
    static void AddItem(std::vector<TreeItem>& group, const QString& text, int id);
    void Clear();
    void DrawItem(gui::Dc& dc, int group, int index, const RECT& rect, const TreeItem& item) const;
    void DrawSelection(gui::Dc& dc, const RECT& rect) const;
    void OnSelChanged(int group, int item);
    bool IsItem(int group, int item) const;

    std::vector<std::vector<TreeItem>> groups_;
    int selectedGroup_ = -1;
    int selectedItem_ = -1;
    int hoverGroup_ = -1;
    int hoverItem_ = -1;
    CurvePageSwitch* owner_ = nullptr;
};
