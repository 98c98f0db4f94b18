/*
 * Passes locking straight to the mutex; the scoped holder forgets its lock once released, so it
 * unlocks at most once.
 */
#include "foundation/helpers/mutex_lock.h"

void CMutexLock::Lock() { mutex_.lock(); }

void CMutexLock::Unlock() { mutex_.unlock(); }

bool CMutexLock::TryLock() { return mutex_.try_lock(); }

CAutoLock::CAutoLock(CMutexLock* lock) : lock_(lock) {
    if (lock_ != nullptr) lock_->Lock();
}

CAutoLock::~CAutoLock() { Unlock(); }

void CAutoLock::Unlock() {
    if (lock_ == nullptr) return;
    lock_->Unlock();
    lock_ = nullptr;
}
