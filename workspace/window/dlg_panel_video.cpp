/*
 * Builds the video page's child widgets and keeps their places and visibility in step with the
 * settings, the picker switch and full screen. Layout gets its rectangles from VideoPageLayout,
 * fed with the page size, the settings, showPicker_ and floating_, so those two must be up to date
 * before it runs. It also stores pickerRect_, from which TogglePicker moves the map's edge without
 * a full layout. The picker starts with placeholders, which a message later replaces with real
 * items.
 */
#include "workspace/window/dlg_panel_video.h"

#include <QPaintEvent>
#include <QResizeEvent>

#include "app/setting.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"
#include "ui/skin/cursor_table.h"
#include "ui/skin/cx_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/skin/skin_drawing.h"
#include "ui/skin/wnd_frame.h"
#include "ui/pickers/wnd_picker_manager.h"
#include "workspace/wall/dlg_capture.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/base/player_messages.h"
#include "workspace/window/video_page_layout.h"
#include "workspace/base/workspace_views.h"

namespace {

// The settings are read afresh on each call, so a change shows at the next Layout. The two
// arguments are the page's own state.
VideoPageOptions PageOptionsFromSettings(bool showPicker, bool fullScreen) {
    const CSetting* setting = CSetting::GetInstance();
    VideoPageOptions options;
    options.showMap = setting->GetShowMap() != 0;
    options.showCurve = setting->GetShowCurve() != 0;
    options.hidePicker = setting->GetHidePicker() == 1;
    options.showPicker = showPicker;
    options.variant3 = setting->GetProductVersion() == 3;
    options.fullScreen = fullScreen;
    return options;
}

void PlaceChild(QWidget* child, const RECT& rect) {
    // Rectangles the settings turn inside out (no map, picker off) leave an
    // empty window rather than a negative size.
    child->setGeometry(rect.left, rect.top, std::max(0, int(rect.right - rect.left)),
                       std::max(0, int(rect.bottom - rect.top)));
}

}  // namespace

CDlgPanelVideo::CDlgPanelVideo(QWidget* parent, VideoWallHost* host, const MessageTarget& hostTarget,
                               TelemetryViews& telemetry)
    : QWidget(parent), MessageReceiver(this), telemetry_(telemetry) {
    // Must come before CreateChildren, which takes the picker's visibility and the button's
    // pictures from it.
    showPicker_ = CSetting::GetInstance()->GetShowPicker() != 0;
    OnMessage(WM_PLAYER_PICKER_READY, [this](AppMessage& message) { return OnPickerReady(message); });
    CreateChildren(host, hostTarget);
    FillPlaceholders();
    const CSetting* setting = CSetting::GetInstance();
    if (setting->GetShowCurve() == 0)
        curvePanel_->hide();
    if (setting->GetShowMap() == 0)
        mapFrame_->hide();
    if (setting->GetHidePicker() == 1) {
        picker_->hide();
        toggleButton_->hide();
    }
    // Created without a parent, so the unique_ptr alone owns it; the other widgets are children of
    // the page and Qt deletes them.
    capture_ = std::make_unique<CDlgCapture>();
    capture_->SetMainWnd(parent ? parent->window() : nullptr);
    capture_->hide();
}

// Defined here because deleting through the unique_ptr needs the full type of CDlgCapture, which
// the header only declares.
CDlgPanelVideo::~CDlgPanelVideo() = default;

void CDlgPanelVideo::CreateChildren(VideoWallHost* host, const MessageTarget& hostTarget) {
    wall_ = new CDlgVideo(this);
    wall_->SetHost(host);
    wall_->show();

    mapFrame_ = new CWndFrame(this);
    SetDlgCtrlID(mapFrame_, kMapFrameId);
    mapFrame_->setGeometry(0, 0, 0, 0);
    mapFrame_->show();

    curvePanel_ = telemetry_.CreateCurvePanel(this);
    curvePanel_->show();

    picker_ = new CWndPickerManager(this);
    SetDlgCtrlID(picker_, kPickerId);
    picker_->SetSliderCursor(kDragCursorId);
    picker_->SetNotify(hostTarget, WM_PLAYER_PLAY_INDEX);
    picker_->SetVertical(true);
    picker_->setVisible(showPicker_);

    toggleButton_ = new CCxButton(kToggleId, this);
    toggleButton_->setFocusPolicy(Qt::NoFocus);
    // The new state is worked out at the click, from showPicker_ as it is then.
    connect(toggleButton_, &QPushButton::clicked, this, [this] { TogglePicker(!showPicker_); });
    SetToggleImages(showPicker_);
    toggleButton_->show();
}

void CDlgPanelVideo::SetToggleImages(bool on) {
    const QString folder = CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("picker/");
    if (on) {
        toggleButton_->SetImages(folder + QStringLiteral("btn_show_picker_left.jpg"),
                                 folder + QStringLiteral("btn_show_picker_left_sel.jpg"));
    } else {
        toggleButton_->SetImages(folder + QStringLiteral("btn_show_picker_right.jpg"),
                                 folder + QStringLiteral("btn_show_picker_right_sel.jpg"));
    }
}

void CDlgPanelVideo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    capture_->hide();
}

void CDlgPanelVideo::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    capture_->hide();
}

void CDlgPanelVideo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CDlgPanelVideo::Layout() {
    const VideoPagePlacement placement =
        VideoPageLayout(RECT{0, 0, width(), height()}, PageOptionsFromSettings(showPicker_, floating_));
    // Without a valid placement the children stay where they were.
    if (!placement.valid)
        return;
    PlaceChild(wall_, placement.wall);
    // When only the wall is placed, the side windows and pickerRect_ keep their earlier values.
    if (placement.sidesPlaced) {
        PlaceChild(curvePanel_, placement.curvePanel);
        pickerRect_ = placement.pickerRect;
        PlaceChild(picker_, placement.picker);
        PlaceChild(mapFrame_, placement.mapFrame);
        PlaceChild(toggleButton_, placement.toggleButton);
        // Siblings can overlap, so the button is put on top to stay visible and clickable.
        toggleButton_->raise();
    }
    update();
}

void CDlgPanelVideo::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0 || !mapFrame_->isVisible())
        return;
    gui::Dc dc(this);
    const QRect map = mapFrame_->geometry();
    // A strip one pixel wide just left of the map frame: with the frame at x 500 it covers 499 up
    // to 500.
    const RECT column{map.x() - 1, map.y(), map.x(), map.y() + map.height()};
    GradientFillV(&dc, &column, RGB(0x80, 0x80, 0x80), RGB(0x7A, 0x7A, 0x7A));
}

void CDlgPanelVideo::TogglePicker(bool on) {
    // Without a change there is nothing to store or move, and the setting is not written again.
    if (on == showPicker_)
        return;
    showPicker_ = on;
    CSetting::GetInstance()->SetShowPicker(on ? 1 : 0);
    SetToggleImages(on);
    picker_->setVisible(on);
    // With the map off there is no edge to shift, so the whole page is laid out again.
    if (CSetting::GetInstance()->GetShowMap() == 0) {
        Layout();
        return;
    }
    // Only the map frame's left edge moves.
    QRect map = mapFrame_->geometry();
    // QRect::setLeft keeps the right edge, so the frame grows or shrinks instead of sliding.
    map.setLeft(MapLeftAfterPickerToggle(pickerRect_, on));
    mapFrame_->setGeometry(map);
    telemetry_.Map().MoveWnd();
    update(gui::ToQRect(pickerRect_));
}

void CDlgPanelVideo::FillPlaceholders() {
    const QString themeFolder = CSetting::GetInstance()->GetThemeFolder();
    for (int i = 1; i <= kPlaceholderCount; ++i)
        picker_->AddItem(PlaceholderItem(themeFolder, i));
    picker_->UpdateSlider();
}

void CDlgPanelVideo::ClearPicker() {
    picker_->Reset();
    picker_->UpdateSlider();
}

// A message without a payload leaves the present items in place, while an empty list clears them.
// The reset comes first so that the new items replace the old ones and are not added after them.
LRESULT CDlgPanelVideo::OnPickerReady(AppMessage& message) {
    if (const PickerItems* items = message.Payload<PickerItems>()) {
        picker_->Reset();
        for (const PickerItem& item : *items)
            picker_->AddItem(item);
    }
    picker_->UpdateSlider();
    update();
    return 0;
}

void CDlgPanelVideo::SetFullScreen(bool on) {
    wall_->SetFloating(on);
    ShowSideWindows(!on);
    // Set before Layout, which passes floating_ on as the full-screen option.
    floating_ = on;
    Layout();
}

// Touches only the windows that the settings allow, so leaving full screen does not bring back a
// map or curve panel that is switched off. The picker also depends on showPicker_: if the user had
// closed it, only its button returns.
void CDlgPanelVideo::ShowSideWindows(bool show) {
    const CSetting* setting = CSetting::GetInstance();
    if (setting->GetShowMap() == 1)
        mapFrame_->setVisible(show);
    if (setting->GetHidePicker() == 0) {
        if (showPicker_)
            picker_->setVisible(show);
        toggleButton_->setVisible(show);
    }
    if (setting->GetShowCurve() == 1)
        curvePanel_->setVisible(show);
}

void CDlgPanelVideo::OnEscape() {
    if (!floating_)
        return;
    // Full screen is left before the handler runs, so IsFullScreen is already false inside it, and
    // a second escape does nothing.
    SetFullScreen(false);
    if (onEscape_)
        onEscape_();
}
