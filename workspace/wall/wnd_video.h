// One cell of the video wall: a black frame with a rounded border (red when
// selected) holding the drawing surface of one channel, fitted to the
// picture after the display-ratio setting, with a context menu for the
// layouts, the display ratio, mirroring and full screen. It talks only to
// its owner. GUI thread only, except the view's DrawZoomRect.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/core/win_types.h"
#include "workspace/wall/wnd_view.h"

class QMenu;
class VideoCellOwner;

class CWndVideo : public QWidget {
public:
    static constexpr COLORREF kSelectedBorder = 0x3200FF;
    static constexpr COLORREF kBorder = 0xC2C2C2;

    // Context menu commands.
    enum Command {
        kSplit1 = 32771,
        kSplit4 = 32772,
        kSplit9 = 32773,
        kSettings = 32774,
        kSplit2 = 32775,
        kFillCell = 32778,
        kKeepAspect = 32779,
        kMirror = 32780,
        kMirrorAll = 32781,
        kFullScreen = 32783,
        kWide = 32784,
        kFourThree = 32785,
    };

    CWndVideo(int index, VideoCellOwner* owner, QWidget* parent = nullptr);
    ~CWndVideo() override;

    void SetOwner(VideoCellOwner* owner) { owner_ = owner; }
    // Mirror commands and the zoom do nothing until the main window is set.
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    void SetSelected(bool on);
    bool IsSelected() const { return selected_; }
    void SetSourceSize(int width, int height);
    int Index() const { return index_; }
    CWndView* View() { return &view_; }

    // Fits the view into the cell after the display-ratio setting.
    void LayoutView();
    // The selection, in view coordinates of viewRect, scaled to the picture
    // and sent to the owner as a zoom request.
    void ApplyZoomRect(const RECT& selection, const RECT& viewRect);

    void OnSelect();
    void OnToggleSingle();
    // Selects the cell, then opens the menu at the point (screen coordinates).
    void ShowContextMenu(const QPoint& at);
    // The context menu with its items, checks and actions; the caller owns it.
    std::unique_ptr<QMenu> BuildContextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SetFilmModeAndRelayout(int mode);
    void LayoutKeepingSourceAspect(const RECT& box);

    CWndView view_;
    bool selected_ = false;
    int index_;
    QWidget* mainWindow_ = nullptr;
    VideoCellOwner* owner_;
    int sourceWidth_ = 352;
    int sourceHeight_ = 288;
};
