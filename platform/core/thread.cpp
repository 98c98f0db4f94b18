#include "platform/core/thread.h"

#include <unistd.h>

#include <system_error>
#include <utility>

namespace core {
namespace {

std::atomic<ThreadStartHook> startHook{nullptr};

}  // namespace

uint32_t CurrentThreadId() { return static_cast<uint32_t>(gettid()); }

void SetThreadStartHook(ThreadStartHook hook) { startHook.store(hook, std::memory_order_release); }

Thread::Thread() = default;

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<uint32_t()> body) {
    if (thread_.joinable()) return false;
    finished_.Reset();
    Event idKnown(true, false);
    try {
        thread_ = std::thread([this, &idKnown, body = std::move(body)] {
            id_.store(CurrentThreadId(), std::memory_order_release);
            idKnown.Set();
            if (ThreadStartHook hook = startHook.load(std::memory_order_acquire)) hook();
            exitCode_.store(body(), std::memory_order_release);
            finished_.Set();
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Start does not return before the worker has published its id, so the
    // owner can read Id() at once, as it could with a Windows thread handle.
    idKnown.Wait(INFINITE);
    return true;
}

bool Thread::Joinable() const { return thread_.joinable(); }

bool Thread::WaitFor(DWORD milliseconds) {
    if (!thread_.joinable()) return true;
    return finished_.Wait(milliseconds);
}

bool Thread::Join() {
    if (IsCurrent() || !thread_.joinable()) return false;
    thread_.join();
    id_.store(0, std::memory_order_release);
    return true;
}

uint32_t Thread::ExitCode() const { return exitCode_.load(std::memory_order_acquire); }

uint32_t Thread::Id() const { return id_.load(std::memory_order_acquire); }

// Compares ids rather than reading thread_, which the owner may still be
// assigning while the worker already runs.
bool Thread::IsCurrent() const { return Id() == CurrentThreadId(); }

StopOutcome StopThread(Thread& thread, Event& stopSignal, DWORD timeoutMs,
                       const std::function<void()>& onOverrun) {
    if (thread.IsCurrent()) return StopOutcome::FromOwnThread;
    if (!thread.Joinable()) return StopOutcome::NoThread;
    stopSignal.Set();
    const bool endedInTime = thread.WaitFor(timeoutMs);
    if (!endedInTime && onOverrun) onOverrun();
    thread.Join();
    return endedInTime ? StopOutcome::Joined : StopOutcome::JoinedLate;
}

}  // namespace core
