/*
 * Counts taken places under a mutex; Give follows a successful Take, and at zero it changes
 * nothing.
 */
#include "imaging/jpeg/codec_pool.h"

namespace imvex {

CodecPool& CodecPool::Shared() {
    static CodecPool pool;
    return pool;
}

bool CodecPool::Take() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (taken_ >= kPlaces) return false;
    ++taken_;
    return true;
}

void CodecPool::Give() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (taken_ > 0) --taken_;
}

}  // namespace imvex
