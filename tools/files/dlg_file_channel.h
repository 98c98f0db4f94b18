// The channel page of the file panel: a frameless child that holds the
// channel lanes (control 401) over its client area but for a 10-pixel band
// at the bottom, and repaints them when the thumbnail worker reports them
// built. A double click on the lanes asks the video wall to play that time.
// User-interface thread only; the worker reaches the lanes through
// CWndChannelRecord::GetInstance.
#pragma once

#include <QWidget>

#include "platform/gui/app_message.h"

class CWndChannelRecord;

class CDlgFileChannel : public QWidget, public MessageReceiver {
public:
    static constexpr int kLaneWindowId = 401;
    // wParam of WM_PLAYER_CHANNELRECORD that asks the wall to play a time.
    static constexpr WPARAM kPlayAtTime = 1034;

    // `wall` gets WM_PLAYER_CHANNELRECORD (kPlayAtTime, seconds since 1970).
    explicit CDlgFileChannel(MessageTarget wall, QWidget* parent = nullptr);

    CWndChannelRecord& Lanes() { return *lanes_; }
    // Where the main window's thumbnail worker posts WM_PLAYER_CHANNELS_READY.
    MessageTarget ChannelsTarget() const { return Target(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CWndChannelRecord* lanes_;
};
