#include "ui/popups/app_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <mutex>

#include "foundation/helpers/log.h"
#include "ui/popups/dlg_msg_tip.h"
#include "ui/layout/window_placement.h"

namespace {

std::mutex g_handlerLock;
MessageBoxHandler g_handler;

MessageBoxHandler CurrentHandler() {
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
    return box.DoModal();
}

int AppMessageBox(const QString& text, UINT type) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() == application->thread())
        return ShowOnThisThread(text, type);
    if (application != nullptr && (type & MB_TYPEMASK) == MB_OK) {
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
