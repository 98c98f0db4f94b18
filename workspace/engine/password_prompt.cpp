#include "workspace/engine/password_prompt.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include <memory>
#include <mutex>

#include "foundation/helpers/log.h"
#include "workspace/engine/dlg_password.h"

namespace {

// How often a waiting worker looks at its stop event.
constexpr DWORD kStopPollMs = 20;

// One question from a worker. The worker and the GUI thread share it; the
// dialog pointer is touched on the GUI thread only.
struct PromptRequest {
    std::mutex lock;
    bool withdrawn = false;  // guarded by lock
    PasswordAnswer answer;   // guarded by lock; written once before `done`
    core::Event done{true, false};
    QPointer<CDlgPassword> dialog;
    bool refused = false;
};

PasswordAnswer AskOnGuiThread(bool refused) {
    CDlgPassword dialog(QApplication::activeWindow(), refused);
    if (dialog.exec() != IDOK) return {};
    return dialog.Answer();
}

bool Withdrawn(PromptRequest& request) {
    std::lock_guard hold(request.lock);
    return request.withdrawn;
}

void RunRequest(const std::shared_ptr<PromptRequest>& request) {
    if (Withdrawn(*request)) return;
    CDlgPassword dialog(QApplication::activeWindow(), request->refused);
    {
        // Withdrawn from now on, the worker's queued close finds the dialog.
        std::lock_guard hold(request->lock);
        if (request->withdrawn) return;
        request->dialog = &dialog;
    }
    const int result = dialog.exec();
    std::lock_guard hold(request->lock);
    if (result == IDOK && !request->withdrawn) request->answer = dialog.Answer();
    request->done.Set();
}

// The stop came: an answer that arrived first still counts, otherwise the
// request is withdrawn and a prompt on screen closes as cancelled.
PasswordAnswer WithdrawUnlessAnswered(const std::shared_ptr<PromptRequest>& request) {
    {
        std::lock_guard hold(request->lock);
        if (request->done.IsSet()) return request->answer;
        request->withdrawn = true;
    }
    QMetaObject::invokeMethod(
        qApp,
        [request] {
            if (request->dialog) request->dialog->reject();
        },
        Qt::QueuedConnection);
    return {};
}

}  // namespace

PasswordAnswer AskPassword(core::Event* stop, bool refused) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return {};
    if (QThread::currentThread() == application->thread()) return AskOnGuiThread(refused);
    if (stop == nullptr) {
        CLog::Write(CLog::GetInstance(), 2, "AskPassword: a worker without a stop event; the prompt is cancelled");
        return {};
    }
    if (stop->IsSet()) return {};
    auto request = std::make_shared<PromptRequest>();
    request->refused = refused;
    QMetaObject::invokeMethod(application, [request] { RunRequest(request); }, Qt::QueuedConnection);
    while (!request->done.Wait(kStopPollMs)) {
        if (stop->IsSet()) return WithdrawUnlessAnswered(request);
    }
    std::lock_guard hold(request->lock);
    return request->answer;
}
