/*
 * Over-allocates from the C heap, moves the address up to a 64-byte boundary and stores the heap's
 * own pointer just below it, from where release and regrowth recover it. The heap calls run under
 * one lock; a counter for tests can refuse an allocation before the lock is taken.
 */
#include "imaging/bitmap/bitmap_heap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace pixmora {
namespace {

constexpr uintptr_t kRowAlignment = 64;
// Placement uses at most 127 of these bytes, so at least 129 stay free behind the requested size.
constexpr size_t kBlockSlack = 256;

std::mutex& HeapLock() {
    static std::mutex lock;
    return lock;
}

std::atomic<int> allocationsBeforeFailure{-1};

// The exchange lets each concurrent caller use up one count. From 2, two calls succeed, the third
// finds 0 and fails, and the counter rests at -1.
bool InjectedFailure() {
    int left = allocationsBeforeFailure.load();
    while (left >= 0) {
        if (allocationsBeforeFailure.compare_exchange_weak(left, left - 1))
            return left == 0;
    }
    return false;
}

// The aligned address inside the heap block at start, which it records.
void* PlaceInBlock(void* start) noexcept {
    if (start == nullptr)
        return nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(start);
    // Adding 127 before clearing the low six bits leaves room for the stored pointer even if start
    // is aligned: 0x1000 gives 0x1040, 0x1010 gives 0x1080.
    const uintptr_t aligned = (address + kRowAlignment + kRowAlignment - 1) & ~(kRowAlignment - 1);
    auto* p = reinterpret_cast<uint8_t*>(aligned);
    std::memcpy(p - sizeof(void*), &start, sizeof(void*));
    return p;
}

} // namespace

void* BitmapHeap::Allocate(uint32_t size) noexcept {
    if (InjectedFailure())
        return nullptr;
    std::lock_guard<std::mutex> guard(HeapLock());
    return PlaceInBlock(std::malloc(size_t{size} + kBlockSlack));
}

void* BitmapHeap::Regrow(void* p, uint32_t size) noexcept {
    if (InjectedFailure())
        return nullptr;
    void* start = const_cast<void*>(BlockStart(p));
    std::lock_guard<std::mutex> guard(HeapLock());
    // realloc keeps bytes relative to the block's start, but the aligned offset may change with a
    // move, so the pixels cannot be relied on.
    return PlaceInBlock(std::realloc(start, size_t{size} + kBlockSlack));
}

void BitmapHeap::Release(void* p) noexcept {
    if (p == nullptr)
        return;
    void* start = const_cast<void*>(BlockStart(p));
    std::lock_guard<std::mutex> guard(HeapLock());
    std::free(start);
}

const void* BitmapHeap::BlockStart(const void* p) noexcept {
    const void* start;
    std::memcpy(&start, static_cast<const uint8_t*>(p) - sizeof(void*), sizeof(void*));
    return start;
}

void BitmapHeap::FailAllocationAfterForTesting(int successes) noexcept {
    allocationsBeforeFailure.store(successes);
}

} // namespace pixmora
