/*
 * Registers a handler for each listed message number that hands the number, wParam and lParam to
 * the plain procedure and gives its return value back as the handler's own.
 */
#include "foundation/xlib/qt/x_util_window.h"

xUtilWindow::xUtilWindow(UtilWindowProcedure procedure, std::initializer_list<UINT> messages)
    : MessageReceiver(this) {
    if (procedure == nullptr) return;
    for (const UINT message : messages) {
        OnMessage(message, [procedure](AppMessage& posted) {
            return procedure(posted.Message(), posted.WParam(), posted.LParam());
        });
    }
}

xUtilWindow* CreateUtilWindow(UtilWindowProcedure procedure, std::initializer_list<UINT> messages) {
    return new xUtilWindow(procedure, messages);
}

void DestroyUtilWindow(xUtilWindow* window) { delete window; }
