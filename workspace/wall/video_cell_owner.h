// What the video cells ask of the wall that owns them: selection, the single
// view, zoom, mirroring, the layouts and the commands of their context menu.
// Called on the GUI thread.
#pragma once

#include "platform/core/win_types.h"

class VideoCellOwner {
public:
    virtual ~VideoCellOwner() = default;

    virtual void SelectCell(int index) = 0;
    virtual void ToggleSingleCell(int index) = 0;
    // rect is in the channel's picture coordinates.
    virtual void ToggleZoom(int channel, const RECT& rect) = 0;
    virtual void RelayoutCells() = 0;
    virtual void ToggleMirror(int channel) = 0;
    virtual void ToggleMirrorAll() = 0;
    virtual void SetSplit1() = 0;
    virtual void SetSplit2() = 0;
    virtual void SetSplit4() = 0;
    virtual void SetSplit9() = 0;
    virtual void ShowSettings() = 0;
    virtual void ToggleFullScreen() = 0;

    // For the context menu.
    virtual bool IsOpen() const = 0;
    virtual bool IsMirrored(int channel) const = 0;
    virtual bool IsAllMirrored() const = 0;
    // True while the control bar floats over the picture.
    virtual bool IsFloating() const = 0;
};
