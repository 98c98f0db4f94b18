// The system's one lock, recursive like a critical section: the thread that
// holds it may enter again and leaves once per entry. The named locks of the
// helper library, the disk index and the utility library are this lock; the
// holder takes one for a scope.
#pragma once

#include <mutex>

namespace core {

class RecursiveLock {
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }
    // Takes the lock only when that needs no wait.
    bool TryLock() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a lock from its construction to Release or the end of its scope. A
// null lock makes it a no-op; after Release it holds nothing.
class LockHolder {
public:
    LockHolder() = default;
    explicit LockHolder(RecursiveLock* lock) : lock_(lock) {
        if (lock_ != nullptr) lock_->Lock();
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void Release() {
        if (lock_ == nullptr) return;
        lock_->Unlock();
        lock_ = nullptr;
    }

private:
    RecursiveLock* lock_ = nullptr;
};

}  // namespace core
