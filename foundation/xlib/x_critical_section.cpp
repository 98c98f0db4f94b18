/*
 * Holds a lock for a scope, with held_ marking an entry still to be left, so that Unlock, Reset
 * and the destructor can follow one another.
 */
#include "foundation/xlib/x_critical_section.h"

xAutoLock::xAutoLock(xCriticalSection* lock) : lock_(lock) { Lock(); }

xAutoLock::~xAutoLock() { Unlock(); }

void xAutoLock::Lock() {
    if (lock_ == nullptr) return;
    lock_->Lock();
    held_ = true;
}

void xAutoLock::Unlock() {
    if (!held_) return;
    held_ = false;
    if (lock_ != nullptr) {
        lock_->Unlock();
        lock_ = nullptr;
    }
}

void xAutoLock::Reset(xCriticalSection* lock) {
    Unlock();
    lock_ = lock;
    Lock();
}
