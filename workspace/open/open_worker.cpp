/*
 * Carries an open request to a thread and its outcome back to the owner. Start stores the request
 * in members and launches the thread, where Run moves the seed into a new result, has the open
 * steps fill it and posts the messages.
 */
#include "workspace/open/open_worker.h"

#include <utility>

#include "workspace/open/open_steps.h"
#include "workspace/engine/password_prompt.h"
#include "workspace/base/player_messages.h"

OpenWorker::OpenWorker(MessageTarget owner) : owner_(std::move(owner)) {}

OpenWorker::~OpenWorker() {
    Stop();
}

uint64_t OpenWorker::StartFolder(const QString& folder, int flag, OpenResult seed) {
    return Start(Kind::Folder, folder, flag, std::move(seed));
}

uint64_t OpenWorker::StartFile(const QString& path, int flag, OpenResult seed) {
    return Start(Kind::File, path, flag, std::move(seed));
}

uint64_t OpenWorker::Start(Kind kind, const QString& path, int flag, OpenResult seed) {
    // The old thread must be joined before the members below are written, because Run reads them
    // without a lock.
    Stop();
    kind_ = kind;
    path_ = path;
    flag_ = flag;
    seed_ = std::move(seed);
    runId_ = ++lastId_;
    if (!thread_.Start(&OpenWorker::ThreadProc, this)) return 0;
    // A quick run may post before this is set, but the owner handles messages on the thread that
    // is still in Start.
    currentId_ = runId_;
    return runId_;
}

void OpenWorker::Stop() {
    // Cleared before the join, so that messages the ending run has already posted no longer match.
    currentId_ = 0;
    thread_.Stop(INFINITE);
}

DWORD OpenWorker::ThreadProc(void* self) {
    static_cast<OpenWorker*>(self)->Run();
    return 0;
}

void OpenWorker::Run() {
    core::Event* stop = thread_.GetStopEvent();
    auto result = std::make_unique<OpenResult>(std::move(seed_));
    if (kind_ == Kind::Folder)
        OpenRecordFolder(path_, flag_, *result, stop);
    else
        OpenRecordFile(
            path_, *result,
            [this, stop](bool refused) {
                asking_ = true;
                PasswordAnswer answer = AskPassword(stop, refused);
                asking_ = false;
                return answer;
            },
            stop);
    if (stop->IsSet()) return;
    if (flag_ == 1 && result->searched) Post(WM_PLAYER_SEARCHED, result);
    if (stop->IsSet()) return;
    Post(WM_PLAYER_EVENTS_READY, result);
    Post(WM_PLAYER_OPEN_DONE, result);
}

// The first call moves the result into its payload and resets the pointer; later calls for the
// same run then post without one.
void OpenWorker::Post(UINT message, std::unique_ptr<OpenResult>& result) {
    std::unique_ptr<MessagePayload> payload;
    if (result) {
        payload = MakePayload<OpenResult>(std::move(*result));
        result.reset();
    }
    PostAppMessage(owner_, message, runId_, 0, std::move(payload));
}
