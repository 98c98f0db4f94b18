/*
 * Creates the lanes as a child, directs their play requests to the wall and sizes them on each
 * resize. The ready message only schedules a repaint of this page.
 */
#include "tools/files/dlg_file_channel.h"

#include <algorithm>

#include "ui/layout/dlg_ctrl_id.h"
#include "views/wnd_channel_record.h"
#include "workspace/base/player_messages.h"

CDlgFileChannel::CDlgFileChannel(MessageTarget wall, QWidget* parent)
    : QWidget(parent), MessageReceiver(this), lanes_(new CWndChannelRecord(this)) {
    SetDlgCtrlID(lanes_, kLaneWindowId);
    lanes_->SetPlayTarget(std::move(wall), WM_PLAYER_CHANNELRECORD, kPlayAtTime);
    lanes_->setGeometry(0, 0, 0, 0);
    lanes_->show();
    OnMessage(WM_PLAYER_CHANNELS_READY, [this](AppMessage&) {
        update();
        return LRESULT(0);
    });
}

void CDlgFileChannel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A page under 10 pixels high would otherwise give a negative height.
    lanes_->setGeometry(0, 0, width(), std::max(0, height() - 10));
}
