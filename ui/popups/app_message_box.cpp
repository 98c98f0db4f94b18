/*
 * Passes a message box request to the installed handler, or to the default boxes when there is
 * none, on the user-interface thread. The handler can be swapped from another thread and is
 * guarded by a lock. Each default box is listed while it runs, so WithdrawableQuestion can note
 * the list's length before asking and later close the box at that index.
 */
#include "ui/popups/app_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include <mutex>
#include <vector>

#include "foundation/helpers/log.h"
#include "ui/popups/dlg_msg_tip.h"
#include "ui/layout/window_placement.h"

namespace {

std::mutex g_handlerLock;
MessageBoxHandler g_handler;
// The default boxes on the screen, the innermost last (user-interface thread).
std::vector<QPointer<QDialog>> g_openBoxes;

// Keeps `box` among the open boxes while it runs.
class OpenBox {
public:
    explicit OpenBox(QDialog* box) { g_openBoxes.emplace_back(box); }
    // Popping the last entry is right because modal boxes nest: an inner one ends before the one
    // beneath it.
    ~OpenBox() { g_openBoxes.pop_back(); }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};

MessageBoxHandler CurrentHandler() {
    // The caller gets a copy and runs it with the lock released, so a handler may itself call
    // SetMessageBoxHandler without a deadlock.
    std::lock_guard hold(g_handlerLock);
    return g_handler;
}

int ShowOnThisThread(const QString& text, UINT type) {
    const MessageBoxHandler handler = CurrentHandler();
    return handler ? handler(text, type) : ShowMessageBoxDefault(text, type);
}

int StandardYesNoCancel(const QString& text) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, placement::CurrentOwner());
    // Declared after the box, so the entry is removed before the box is destroyed.
    const OpenBox open(&box);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return IDCANCEL;
    }
}

}  // namespace

int ShowMessageBoxDefault(const QString& text, UINT type) {
    if (type == MB_YESNOCANCEL) return StandardYesNoCancel(text);
    // Owned by the window in front, so that it opens over it and stays there.
    CDlgMsgTip box{static_cast<int>(type), placement::CurrentOwner()};
    box.SetTexts(text, QString());
    const OpenBox open(&box);
    return box.DoModal();
}

int AppMessageBox(const QString& text, UINT type) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() == application->thread())
        return ShowOnThisThread(text, type);
    if (application != nullptr && (type & MB_TYPEMASK) == MB_OK) {
        // The lambda holds its own copy of the text, since the box opens after this call has
        // returned. Its answer is dropped.
        QMetaObject::invokeMethod(
            application, [text, type] { ShowOnThisThread(text, type); }, Qt::QueuedConnection);
        return IDOK;
    }
    CLog::Write(CLog::GetInstance(), 2, "AppMessageBox type %u off the GUI thread: cancelled (%s)", type,
                text.toUtf8().constData());
    return IDCANCEL;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard hold(g_handlerLock);
    MessageBoxHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

int WithdrawableQuestion::Ask(const QString& text, UINT type) {
    open_ = true;
    withdrawn_ = false;
    // The index the next default box will get: with two boxes open it is 2. If a handler shows no
    // listed box, Withdraw finds no entry there and only sets the flag.
    depth_ = g_openBoxes.size();
    const int answer = AppMessageBox(text, type);
    open_ = false;
    return withdrawn_ ? IDCANCEL : answer;
}

void WithdrawableQuestion::Withdraw() {
    if (!open_) return;
    withdrawn_ = true;
    if (depth_ < g_openBoxes.size() && g_openBoxes[depth_]) g_openBoxes[depth_]->done(IDCANCEL);
}
