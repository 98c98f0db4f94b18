/*
 * Couples a picker and a slider through posted messages and divides the room between them. Slider
 * messages end in EnsureVisible and picker messages in SetPos; neither call posts, so the two
 * cannot keep triggering each other. Layout is the one place that sets their geometry, and it runs
 * on a change of size, direction or slider visibility. After adding items, call UpdateSlider to
 * render them and refresh the slider.
 */
#include "ui/pickers/wnd_picker_manager.h"

#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"
#include "platform/gui/window_helpers.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/pickers/picker_geometry.h"
#include "ui/layout/toolkit_messages.h"

CWndPickerManager::CWndPickerManager(QWidget* parent)
    : QWidget(parent), MessageReceiver(this), picker_(new CWndPicker(this)), slider_(new CWndPickerSlider(this)) {
    const QString arrows = CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("picker/");
    SetDlgCtrlID(picker_, kPickerId);
    picker_->setGeometry(0, 0, 0, 0);
    picker_->SetArrowsShown(false);
    picker_->SetNotify(Target(), WM_PICKER_ITEM_CHOSEN, WM_PICKER_SELECTED, WM_PICKER_SCROLLED);
    picker_->SetPrevArrowImages(arrows + QStringLiteral("arrow_up.bmp"), arrows + QStringLiteral("arrow_up_sel.bmp"));
    picker_->SetNextArrowImages(arrows + QStringLiteral("arrow_down.bmp"), arrows + QStringLiteral("arrow_down_sel.bmp"));
    SetDlgCtrlID(slider_, kSliderId);
    slider_->setGeometry(0, 0, 0, 0);
    slider_->setVisible(sliderShown_);
    slider_->SetNotify(Target(), WM_PICKER_SLIDER_SET, WM_PICKER_SLIDER_DRAG);
    slider_->SetRange(0, picker_->GetCount());

    OnMessage(WM_PICKER_SLIDER_SET, [this](AppMessage& m) { return OnSliderMoved(m); });
    OnMessage(WM_PICKER_SLIDER_DRAG, [this](AppMessage& m) { return OnSliderMoved(m); });
    OnMessage(WM_PICKER_SELECTED, [this](AppMessage& m) {
        slider_->SetPos(int(m.WParam()));
        return LRESULT(0);
    });
    OnMessage(WM_PICKER_SCROLLED, [this](AppMessage& m) {
        // LParam is the item at the far end of the view, so the slider nears its maximum as the
        // last items appear; SetPos clamps larger values.
        slider_->SetPos(int(m.LParam()));
        return LRESULT(0);
    });
    OnMessage(WM_PICKER_ITEM_CHOSEN, [this](AppMessage& m) {
        if (owner_.IsAlive()) {
            // The message was posted, so the list may have changed since; an index now outside it
            // yields an empty item.
            const PickerItem item = picker_->GetItem(int(m.WParam()));
            PostAppMessage(owner_, ownerMessage_, WPARAM(item.index), LPARAM(item.flags));
        }
        return LRESULT(0);
    });
}

LRESULT CWndPickerManager::OnSliderMoved(AppMessage& message) {
    int position = int(message.LParam());
    const int count = picker_->GetCount();
    // Near the end of the track the last item comes into view.
    if (count > 0 && double(position) / count > 0.97) position = count;
    // EnsureVisible clamps, so a position equal to the count means the last item. Of 200 items,
    // position 195 gives 0.975, becomes 200 and shows item 199.
    picker_->EnsureVisible(position);
    return 0;
}

void CWndPickerManager::SetNotify(const MessageTarget& owner, UINT message) {
    owner_ = owner;
    ownerMessage_ = message;
}

void CWndPickerManager::Reset() {
    // SetRange would refuse the count of an empty picker, so fixed values serve until
    // UpdateSlider.
    slider_->SetRange(0, 100);
    slider_->SetThumbRatio(0.5);
    picker_->Reset();
}

void CWndPickerManager::UpdateSlider() {
    slider_->SetRange(0, picker_->GetCount());
    // Must come before GetVisibleRatio, which needs the strip length measured here.
    picker_->Rebuild();
    const double ratio = picker_->GetVisibleRatio();
    if (ratio >= 0.9999) return SetSliderShown(false);
    slider_->SetThumbRatio(ratio);
    SetSliderShown(true);
}

void CWndPickerManager::SetVertical(bool vertical) {
    if (vertical == vertical_) return;
    vertical_ = vertical;
    // Both children learn the direction before Layout, because the picker's Relayout reads it.
    picker_->SetVertical(vertical);
    slider_->SetVertical(vertical);
    Layout();
}

void CWndPickerManager::SetSliderShown(bool shown) {
    if (shown == sliderShown_) return;
    sliderShown_ = shown;
    Layout();
}

void CWndPickerManager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CWndPickerManager::Layout() {
    const RECT client = gui::ClientRect(this);
    if (client.right <= client.left || client.bottom <= client.top) return;
    // The picker lays itself out at once, so its item area is known here.
    const RECT pickerPlace = LayoutPickerManager(client, vertical_, sliderShown_, 0).picker;
    picker_->setGeometry(gui::ToQRect(pickerPlace));
    // A hidden widget gets its resize event only when shown, so the layout is asked for directly;
    // if the event has already come, this returns at once.
    picker_->Relayout();
    const RECT area = picker_->GetItemAreaRect();
    const int length = vertical_ ? area.bottom - area.top : area.right - area.left;
    const ManagerPlaces places = LayoutPickerManager(client, vertical_, sliderShown_, length);
    slider_->setGeometry(gui::ToQRect(places.slider));
    slider_->setVisible(sliderShown_);
    // Set last, because the new size may have changed the item size and with it the ratio.
    slider_->SetThumbRatio(picker_->GetVisibleRatio());
}

void CWndPickerManager::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    FillRectColor(dc, gui::ClientRect(this), RGB(242, 242, 242));
}
