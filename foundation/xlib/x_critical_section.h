// The utility library's lock, recursive for its owning thread like a Windows
// critical section, and a scoped holder that can release early or move on.
#pragma once

#include "foundation/xlib/x_object.h"
#include "platform/core/recursive_lock.h"

// The owning thread may enter again and then leaves once per entry.
class xCriticalSection : public xObject, public core::RecursiveLock {
public:
    xCriticalSection() = default;
};

class xAutoLock {
public:
    xAutoLock() = default;
    // Enters `lock` unless it is null.
    explicit xAutoLock(xCriticalSection* lock);
    virtual ~xAutoLock();
    xAutoLock(const xAutoLock&) = delete;
    xAutoLock& operator=(const xAutoLock&) = delete;

    // Enters the remembered lock, if any.
    void Lock();
    // Leaves the lock once when held and forgets it, so the destructor and
    // a second Unlock do nothing.
    void Unlock();
    // Leaves the current lock, then enters `lock` unless it is null.
    void Reset(xCriticalSection* lock);

private:
    xCriticalSection* lock_ = nullptr;
    bool held_ = false;
};
