// One worker thread with a manual-reset stop event that the worker polls.
// The owner starts it with a callback (or a subclass overrides Run) and stops
// it with a time-out; a worker that overruns is logged and waited for, never
// killed.
#pragma once

#include "platform/core/event.h"
#include "platform/core/thread.h"
#include "platform/core/win_types.h"

class CThreadBase {
public:
    using Callback = DWORD (*)(void* argument);

    CThreadBase();
    // Stops a thread still held, waiting without limit.
    virtual ~CThreadBase();
    CThreadBase(const CThreadBase&) = delete;
    CThreadBase& operator=(const CThreadBase&) = delete;

    // 1 when a thread was started; 0 when one is already held (even if it
    // has ended by itself) or it cannot be created. Resets the stop event.
    int Start(Callback callback = nullptr, void* argument = nullptr);
    // 0 when no thread is held (the event is left alone) or when called from
    // the worker itself. Otherwise signals, waits up to `timeoutMs`, logs an
    // overrun and joins, and returns 1. The event stays set until next Start.
    int Stop(DWORD timeoutMs);
    core::Event* GetStopEvent();

protected:
    // The body when Start was given no callback.
    virtual DWORD Run();
    static DWORD ThreadProc(void* parameter);

private:
    core::Event stopEvent_{true, false};
    core::Thread thread_;
    Callback callback_ = nullptr;
    void* argument_ = nullptr;
};
