// The main window's video page: the video wall on the left, the map frame on
// the right, the vertical picker of found time slots between them, the curve
// panel along the bottom and a small button that shows or hides the picker.
// It lays them out after the ShowMap, ShowCurve, ShowPicker and HidePicker
// settings and switches to and from full screen with the wall. The picker is
// filled from WM_PLAYER_PICKER_READY: the thumbnail worker builds the items
// and posts them; the page adds them here, on the GUI thread. User-interface
// thread only.
//
//   state        event                  next         done
//   normal       SetFullScreen(1)       full screen  bar floats, side windows hidden, wall fills
//   full screen  SetFullScreen(0)       normal       bar docked, side windows back, laid out
//   full screen  OnEscape               normal       as above, then the main window's escape
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "ui/pickers/picker_item.h"
#include "workspace/window/picker_fill.h"

class CCxButton;
class CDlgCapture;
class CDlgVideo;
class CWndFrame;
class CWndPickerManager;
class TelemetryViews;
class VideoWallHost;

class CDlgPanelVideo : public QWidget, public MessageReceiver {
public:
    static constexpr int kMapFrameId = 403;
    static constexpr int kPickerId = 404;
    static constexpr int kToggleId = 406;
    static constexpr int kPlaceholderCount = 30;

    // `host` is the main window: the wall's calls and the picker's choices
    // (WM_PLAYER_PLAY_INDEX to `hostTarget`) go there.
    CDlgPanelVideo(QWidget* parent, VideoWallHost* host, const MessageTarget& hostTarget,
                   TelemetryViews& telemetry);
    ~CDlgPanelVideo() override;

    // The main window's escape handling, run after the page leaves full screen.
    void SetEscapeHandler(std::function<void()> onEscape) { onEscape_ = std::move(onEscape); }

    void SetFullScreen(bool on);
    bool IsFullScreen() const { return floating_; }
    void OnEscape();
    void TogglePicker(bool on);
    bool IsPickerShown() const { return showPicker_; }
    // Thirty items of the empty-slot picture captioned "1" to "30".
    void FillPlaceholders();
    // No item and no picture of the items before: a later rebuild of the
    // strip (each return to the page makes one) brings none back.
    void ClearPicker();
    void Layout();

    CDlgVideo& Wall() const { return *wall_; }
    QWidget* CurvePanel() const { return curvePanel_; }
    CWndFrame* MapFrame() const { return mapFrame_; }
    CWndPickerManager* Picker() const { return picker_; }
    CCxButton* ToggleButton() const { return toggleButton_; }
    RECT PickerRect() const { return pickerRect_; }
    // The picture popup the page keeps hidden.
    CDlgCapture* Capture() const { return capture_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateChildren(VideoWallHost* host, const MessageTarget& hostTarget);
    void SetToggleImages(bool on);
    void ShowSideWindows(bool show);
    LRESULT OnPickerReady(AppMessage& message);

    TelemetryViews& telemetry_;
    CDlgVideo* wall_ = nullptr;
    QWidget* curvePanel_ = nullptr;
    CWndFrame* mapFrame_ = nullptr;
    CWndPickerManager* picker_ = nullptr;
    CCxButton* toggleButton_ = nullptr;
    bool floating_ = false;
    RECT pickerRect_{0, 0, 0, 0};
    bool showPicker_ = true;
    std::function<void()> onEscape_;
    std::unique_ptr<CDlgCapture> capture_;
};
