// The system's lock (recursive, like a critical section) and a scoped holder
// that can let go before the end of its scope.
#pragma once

#include <mutex>

class CMutexLock {
public:
    CMutexLock() = default;
    virtual ~CMutexLock() = default;
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

    // A thread that holds the lock may lock it again and unlocks once per lock.
    void Lock();
    void Unlock();
    // Takes the lock only when that needs no wait.
    bool TryLock();

private:
    std::recursive_mutex mutex_;
};

class CAutoLock {
public:
    CAutoLock() = default;
    // A null lock makes the holder a no-op.
    explicit CAutoLock(CMutexLock* lock);
    virtual ~CAutoLock();
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

    // Releases the lock early; later calls and the destructor do nothing.
    void Unlock();

private:
    CMutexLock* lock_ = nullptr;
};
