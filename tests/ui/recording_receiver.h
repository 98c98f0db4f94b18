// A window that records the messages posted or sent to it, for the tests of
// controls that report to their owner.
#pragma once

#include <QCoreApplication>
#include <QWidget>

#include <initializer_list>
#include <vector>

#include "platform/gui/app_message.h"

namespace uitest {

class RecordingReceiver : public QWidget, public MessageReceiver {
public:
    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Seen&) const = default;
    };

    explicit RecordingReceiver(std::initializer_list<UINT> messages) : MessageReceiver(this) {
        for (UINT message : messages)
            OnMessage(message, [this](AppMessage& m) {
                seen.push_back({m.Message(), m.WParam(), m.LParam()});
                return LRESULT(0);
            });
    }

    // Delivers what was posted so far and gives back everything seen.
    const std::vector<Seen>& Delivered() {
        QCoreApplication::sendPostedEvents();
        return seen;
    }

    std::vector<Seen> seen;
};

}  // namespace uitest
