// The decoded picture size of each channel of a session, and the init-draw
// message that tells the receiver of AVPLAY_SetMsgInitDraw when a size
// becomes known or changes: (message, wParam = position, lParam = 0), once
// per size. A receiver registered after a size is known is told it at once.
#pragma once

#include <QObject>

#include <mutex>
#include <vector>

#include "platform/gui/app_message.h"

namespace zentho {

class InitDrawNotifier {
public:
    explicit InitDrawNotifier(int positions);

    // Null unsets. The receiver outlives the session or is unset first.
    void SetReceiver(QObject* receiver, UINT message);
    // Called for each decoded picture.
    void PictureSize(int position, int width, int height);
    // False while the channel has decoded no picture.
    bool Size(int position, int& width, int& height) const;

private:
    struct KnownSize {
        int width = 0;
        int height = 0;
        bool known = false;
    };
    void Post(int position) const;

    mutable std::mutex mutex_;
    std::vector<KnownSize> sizes_;
    QObject* receiver_ = nullptr;
    MessageTarget target_;  // when the receiver is a MessageReceiver
    bool hasTarget_ = false;
    UINT message_ = 0;
};

}  // namespace zentho
