// The manager's lock: a recursive mutex, and a guard that takes it for a
// scope (or until released early) and accepts no mutex at all.
#pragma once

#include <mutex>

class CLocalMutex {
public:
    CLocalMutex() = default;
    CLocalMutex(const CLocalMutex&) = delete;
    CLocalMutex& operator=(const CLocalMutex&) = delete;
    virtual ~CLocalMutex() = default;

    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

class CLocalAutoLock {
public:
    explicit CLocalAutoLock(CLocalMutex* mutex) : mutex_(mutex) {
        if (mutex_ != nullptr) mutex_->Lock();
    }
    CLocalAutoLock(const CLocalAutoLock&) = delete;
    CLocalAutoLock& operator=(const CLocalAutoLock&) = delete;
    virtual ~CLocalAutoLock() { Release(); }

    void Release() {
        if (mutex_ != nullptr) mutex_->Unlock();
        mutex_ = nullptr;
    }

private:
    CLocalMutex* mutex_;
};
