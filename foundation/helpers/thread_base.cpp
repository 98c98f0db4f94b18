/*
 * Runs one worker at a time and ends it through a stop event that the worker can poll. Start
 * stores the callback and launches ThreadProc, which calls it or, without one, the virtual Run.
 * Stop leaves signalling, waiting and joining to core::StopThread and then forgets the callback,
 * after which Start can be used again.
 */
#include "foundation/helpers/thread_base.h"

#include "foundation/helpers/log.h"

CThreadBase::CThreadBase() = default;

CThreadBase::~CThreadBase() {
    // Destroying a std::thread that was never joined ends the process, so an
    // owner that forgot to stop its worker waits for it here.
    if (thread_.Joinable()) Stop(INFINITE);
}

int CThreadBase::Start(Callback callback, void* argument) {
    if (thread_.Joinable()) return 0;
    callback_ = callback;
    argument_ = argument;
    // Cleared before the launch, so the new worker neither sees the previous stop request nor
    // loses one made after it starts.
    stopEvent_.Reset();
    if (!thread_.Start([this] { return ThreadProc(this); })) {
        callback_ = nullptr;
        argument_ = nullptr;
        return 0;
    }
    return 1;
}

int CThreadBase::Stop(DWORD timeoutMs) {
    const uint32_t workerId = thread_.Id();
    const core::StopOutcome outcome = core::StopThread(thread_, stopEvent_, timeoutMs, [&] {
        CLog::Write(CLog::GetInstance(), 3,
                    "CThreadBase::Stop worker %u still running after %u ms, waiting for it",
                    workerId, timeoutMs);
    });
    switch (outcome) {
    case core::StopOutcome::NoThread:
        return 0;
    case core::StopOutcome::FromOwnThread:
        CLog::Write(CLog::GetInstance(), 3,
                    "CThreadBase::Stop called by worker %u on its own thread, ignored", workerId);
        // Nothing was joined, so the callback stays set and the owner still has to call Stop.
        return 0;
    case core::StopOutcome::Joined:
    case core::StopOutcome::JoinedLate:
        break;
    }
    callback_ = nullptr;
    argument_ = nullptr;
    return 1;
}

core::Event* CThreadBase::GetStopEvent() { return &stopEvent_; }

DWORD CThreadBase::Run() { return 0; }

DWORD CThreadBase::ThreadProc(void* parameter) {
    auto* self = static_cast<CThreadBase*>(parameter);
    return self->callback_ != nullptr ? self->callback_(self->argument_) : self->Run();
}
