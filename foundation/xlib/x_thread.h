// One worker thread running a callback, with a stop flag the callback polls,
// a heartbeat on the uptime clock that tells when it last polled, and a
// manual-reset done event. The creator's thread and the worker both touch
// the flag and the heartbeat, under the object's lock. No thread is ever
// killed: Terminate asks, waits, logs an overrun and waits on. A derived
// class that overrides the virtual steps stops its thread in its own
// destructor, since the steps must not run on a half-destroyed object.
//
//   state    event                       next     what is done
//   idle     Start                       running  done reset, stop cleared
//   running  Start                       running  refused (false)
//   running  callback returns            ended    stop set, OnExit, done set,
//                                                 OnExited, auto-delete
//   running  Terminate / Restart         ended    stop asked, joined,
//                                                 OnTerminate, done set
//   ended    Start / Restart             running  the old thread joined first
#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/xlib/x_critical_section.h"
#include "foundation/xlib/x_object.h"
#include "platform/core/event.h"
#include "platform/core/thread.h"
#include "platform/core/win_types.h"

class xThread : public xObject {
public:
    // What runs on the thread; its result is not read.
    using Callback = uint32_t (*)(xThread* thread, void* user);

    // How long Terminate waits before it logs the overrun.
    static constexpr DWORD kTerminateGraceMs = 5000;

    xThread();
    // Requests the stop and waits for the thread to end.
    ~xThread() override;
    xThread(const xThread&) = delete;
    xThread& operator=(const xThread&) = delete;

    // Taken by the next Start.
    void SetCallback(Callback callback, void* user);
    // False, changing nothing, while the thread still runs, and when the
    // system cannot create one (the done event is then set).
    bool Start();
    void RequestStop();
    // Also the heartbeat: the callback calls it in its loop.
    bool IsStopRequested();
    // True when the heartbeat is more than `milliseconds` old.
    bool IsStalled(uint64_t milliseconds);
    // Waits for the done event up to `milliseconds` (INFINITE allowed), then
    // joins the ended thread. Returns at once when no thread was started or
    // when called from the thread itself.
    void WaitForExit(DWORD milliseconds);
    void StopAndWait();
    // Polls the stop flag every 20 ms, at most seconds * 50 times; the last
    // flag read.
    bool WaitForStop(int seconds);
    // Requests the stop, waits the grace time, logs one overrun line to the
    // process's xFileLog when the thread still runs, waits on until it ends,
    // then OnTerminate and the done event. The exit code is not used: a
    // thread ends only by returning. Refused from the thread itself.
    void Terminate(uint32_t exitCode);
    // Terminate, then Start.
    bool Restart(uint32_t exitCode);
    // Windows thread priorities (-15..15) as the thread's nice value, best
    // effort: raising it needs a privilege the player rarely has.
    bool SetPriority(int priority);

    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }
    bool GetAutoDelete() const { return autoDelete_; }
    // The kernel id; 0 before Start.
    uint32_t GetThreadId() const { return threadId_; }

    // Tests only: a shorter grace than kTerminateGraceMs.
    void SetTerminateGraceForTesting(DWORD milliseconds) { terminateGraceMs_ = milliseconds; }

protected:
    // Calls the callback when one is set.
    virtual void Run();
    virtual void OnExit() {}
    virtual void OnExited() {}
    virtual bool IsPersistent() { return false; }
    virtual void OnTerminate() {}

private:
    uint32_t Routine();
    // Joins an ended thread unless called from it.
    void JoinEnded();

    xCriticalSection lock_;
    bool stopRequested_ = true;
    uint64_t heartbeat_;
    core::Event done_{true, true};
    core::Thread thread_;
    std::mutex joinMutex_;
    uint32_t threadId_ = 0;
    Callback callback_ = nullptr;
    void* user_ = nullptr;
    bool autoDelete_ = false;
    DWORD terminateGraceMs_ = kTerminateGraceMs;
};
