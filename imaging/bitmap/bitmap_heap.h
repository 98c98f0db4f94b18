// The private heap behind every pixel block of the bitmap library: blocks of
// `size` + 256 bytes whose returned address is 64-byte aligned and 64..127
// bytes past the block's start, which is kept in the 8 bytes before it.
// Allocation and release serialise on one lock, so any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixmora {

class BitmapHeap {
public:
    static void* Allocate(uint32_t size) noexcept;
    static void Release(void* p) noexcept;
    // A block of `size` made from p's, whose contents are not kept: grown
    // where it lies when the heap can, so that its pages, already the
    // process's, are not faulted in afresh. Null when it cannot be had, p
    // then left as it was.
    static void* Regrow(void* p, uint32_t size) noexcept;

    // The start of the heap block behind p (release uses it; tests check the placement rule).
    static const void* BlockStart(const void* p) noexcept;
    // Makes the allocation after the next `successes` ones fail (a negative
    // count fails none), so tests reach the paths taken when memory runs out.
    static void FailAllocationAfterForTesting(int successes) noexcept;
};

} // namespace pixmora
