// A scrollable strip of items, each a picture with a one-line caption,
// laid out horizontally or vertically, with optional arrow buttons at both
// ends that scroll while held (timer 2012, 20 pixels every 15 ms). It posts
// the chosen, selected and scrolled messages its owner gives it.
//
// Rebuild decodes each picture once, at the size it is shown, into one
// pre-rendered picture per item (picture, caption, frame); painting and
// scrolling only copy the items in view, so scrolling never decodes.
// User-interface thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "ui/pickers/picker_geometry.h"
#include "ui/pickers/picker_item.h"

namespace gui {
class Dc;
}

class CWndPicker : public QWidget {
public:
    static constexpr int kScrollTimerId = 2012;
    static constexpr int kScrollPeriodMs = 15;
    static constexpr int kScrollStep = 20;

    explicit CWndPicker(QWidget* parent = nullptr);

    void AddItem(const PickerItem& item) { items_.push_back(item); }
    // The pictures stay until the next Rebuild or Reset; nothing is shown.
    void ClearItems();
    void Reset();
    // Renders every item; a list without items keeps the previous pictures.
    void Rebuild();
    int GetCount() const { return int(items_.size()); }
    // An empty item outside the list.
    PickerItem GetItem(int index) const;
    void SelectItem(int index);
    int GetSelected() const { return selected_; }
    int GetHover() const { return hover_; }
    void EnsureVisible(int index);
    int SetScroll(int offset);
    int ScrollBy(int pixels) { return SetScroll(offset_ + pixels); }
    int GetScroll() const { return offset_; }
    double GetVisibleRatio() const;
    RECT GetItemAreaRect() const { return frame_.itemArea; }
    const PickerFrame& Frame() const { return frame_; }
    const PickerItemLayout& ItemLayout() const { return layout_; }
    int StripLength() const { return stripLength_; }
    // How many pictures the last Rebuild decoded.
    int DecodedCount() const { return decoded_; }

    void SetNotify(const MessageTarget& target, UINT chosen, UINT selected, UINT scrolled);
    // Both paths, or nothing is stored.
    void SetPrevArrowImages(const QString& normal, const QString& pressed);
    void SetNextArrowImages(const QString& normal, const QString& pressed);
    void SetArrowsShown(bool shown);
    bool GetArrowsShown() const { return arrowsShown_; }
    // The layout follows at the next resize or Relayout.
    void SetVertical(bool vertical) {
        if (vertical != vertical_) laidOutFor_ = QSize(-1, -1);
        vertical_ = vertical;
    }
    bool IsVertical() const { return vertical_; }
    bool IsScrolling() const { return scrolling_; }

    // Lays the picker out for its present size (and rebuilds) unless it
    // already is.
    void Relayout();
    void OnTimer(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int VisibleLength() const;
    int ItemSize() const;
    int HitTest(QPoint point) const;
    QImage RenderItem(const PickerItem& item);
    RECT ItemFrameInArea(int index) const;
    void StartArrowScrolling(bool forward);
    void StopArrowScrolling();
    void PostScrolled();
    void Post(UINT message, WPARAM wParam, LPARAM lParam);
    void DrawArrow(gui::Dc& dc, const RECT& rect, bool pressed, const QString& normal,
                   const QString& held);

    PickerFrame frame_{};
    PickerItemLayout layout_;
    QSize laidOutFor_;
    bool prevPressed_ = false;
    bool nextPressed_ = false;
    std::vector<PickerItem> items_;
    int selected_ = 0;
    int hover_ = 0;
    std::vector<QImage> rendered_;
    int stripLength_ = 0;
    int offset_ = 0;
    bool forward_ = false;
    bool scrolling_ = false;
    MessageTarget notify_;
    UINT chosenMessage_ = 0;
    UINT selectedMessage_ = 0;
    UINT scrolledMessage_ = 0;
    QString prevImage_, prevPressedImage_, nextImage_, nextPressedImage_;
    bool itemsShown_ = true;
    bool vertical_ = false;
    bool arrowsShown_ = true;
    int decoded_ = 0;
    QTimer scrollTimer_;
};
