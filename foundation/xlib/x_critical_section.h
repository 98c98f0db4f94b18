// The utility library's lock, recursive for its owning thread like a Windows
// critical section, and a scoped holder that can release early or move on.
#pragma once

#include <mutex>

#include "foundation/xlib/x_object.h"

class xCriticalSection : public xObject {
public:
    xCriticalSection() = default;
    xCriticalSection(const xCriticalSection&) = delete;
    xCriticalSection& operator=(const xCriticalSection&) = delete;

    // The owning thread may enter again and then leaves once per entry.
    void Lock();
    void Unlock();

private:
    std::recursive_mutex mutex_;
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
