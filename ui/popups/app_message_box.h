// The program's one way to show a message box. The default handler routes
// exactly MB_YESNOCANCEL (3, no other bit) to the standard box with Yes, No
// and Cancel, and every other type to the skinned CDlgMsgTip. Tests swap the
// handler (ScopedMessageBoxAnswers) so that no box blocks them.
// Off the user-interface thread an MB_OK-family box is posted to it and IDOK
// returned at once; any other type answers IDCANCEL with a trace line.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>

#include "platform/core/win_types.h"
#include "ui/popups/message_box.h"

using MessageBoxHandler = std::function<int(const QString& text, UINT type)>;

// Returns the id of the button that closed the box.
int AppMessageBox(const QString& text, UINT type = MB_OK);

// Installs `handler` (an empty one restores the default) and returns the
// previous one, empty when that was the default.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The default routing, for a handler that passes some boxes on.
int ShowMessageBoxDefault(const QString& text, UINT type);

// A question its asker takes back while it is open, because what it asks
// about ended meanwhile (a conversion that finished under "stop it?"): no
// answer to a stale question is left waiting behind the next message.
// Ask() shows it as AppMessageBox does; Withdraw() closes it when it is open,
// and Ask() then answers IDCANCEL whatever the box says. User-interface
// thread only.
class WithdrawableQuestion {
public:
    int Ask(const QString& text, UINT type);
    void Withdraw();
    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
    bool withdrawn_ = false;
    size_t depth_ = 0;  // its place among the boxes open on the screen
};
