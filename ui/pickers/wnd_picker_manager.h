// Places a picker (control id 602) and its slider (601) side by side and
// keeps them in step: the slider scrolls the picker, scrolling and selection
// move the slider, and a double-clicked item goes to the owner as the owner's
// message with the item's index and flags. The picker's arrows are hidden
// (their images come from "picker/" of the theme). User-interface thread.
#pragma once

#include <QWidget>

#include "platform/gui/app_message.h"
#include "ui/pickers/picker_item.h"
#include "ui/pickers/wnd_picker.h"
#include "ui/pickers/wnd_picker_slider.h"

class CWndPickerManager : public QWidget, public MessageReceiver {
public:
    static constexpr int kPickerId = 602;
    static constexpr int kSliderId = 601;

    explicit CWndPickerManager(QWidget* parent = nullptr);

    void AddItem(const PickerItem& item) { picker_->AddItem(item); }
    void ClearItems() { picker_->ClearItems(); }
    void SelectItem(int index) { picker_->SelectItem(index); }
    // After adding items: the slider's range, the pictures, and the slider
    // shown only while the items do not all fit.
    void UpdateSlider();
    void Reset();
    void SetSliderCursor(int cursorId) { slider_->SetCursorId(cursorId); }
    void SetNotify(const MessageTarget& owner, UINT message);
    void SetVertical(bool vertical);
    void SetSliderShown(bool shown);
    bool IsSliderShown() const { return sliderShown_; }

    CWndPicker& Picker() { return *picker_; }
    CWndPickerSlider& Slider() { return *slider_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    LRESULT OnSliderMoved(AppMessage& message);

    CWndPicker* picker_;
    CWndPickerSlider* slider_;
    bool sliderShown_ = true;
    bool vertical_ = false;
    MessageTarget owner_;
    UINT ownerMessage_ = 0;
};
