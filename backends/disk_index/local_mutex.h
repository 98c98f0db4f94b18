// The manager's lock: the system's recursive lock, and a guard that takes it
// for a scope (or until released early) and accepts no mutex at all.
#pragma once

#include "platform/core/recursive_lock.h"

class CLocalMutex : public core::RecursiveLock {
public:
    CLocalMutex() = default;
    virtual ~CLocalMutex() = default;
};

class CLocalAutoLock {
public:
    explicit CLocalAutoLock(CLocalMutex* mutex) : holder_(mutex) {}
    CLocalAutoLock(const CLocalAutoLock&) = delete;
    CLocalAutoLock& operator=(const CLocalAutoLock&) = delete;
    virtual ~CLocalAutoLock() = default;

    void Release() { holder_.Release(); }

private:
    core::LockHolder holder_;
};
