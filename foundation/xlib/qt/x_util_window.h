// The utility library's hidden message window: a QObject on the thread that
// creates it, to which any thread posts numbered messages; each arrives at
// the window's procedure on that thread. Destroying the window drops the
// messages still queued for it, unread.
#pragma once

#include <QObject>

#include <initializer_list>

#include "platform/gui/app_message.h"

using UtilWindowProcedure = LRESULT (*)(UINT message, WPARAM wParam, LPARAM lParam);

class xUtilWindow final : public QObject, public MessageReceiver {
public:
    // The layer delivers messages by number, so the window is told which
    // numbers its procedure takes.
    xUtilWindow(UtilWindowProcedure procedure, std::initializer_list<UINT> messages);
};

// A new window on the calling thread; with a null procedure it drops every
// message.
xUtilWindow* CreateUtilWindow(UtilWindowProcedure procedure, std::initializer_list<UINT> messages);
void DestroyUtilWindow(xUtilWindow* window);
