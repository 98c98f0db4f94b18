// Waiting on and waking a 32-bit word, also across processes that map the
// same shared memory (shared futexes: no private flag).
#pragma once

#include <cstdint>

namespace core {

// Sleeps while *word holds `expected`, at most `milliseconds`. True when
// woken or when the word already differed; false on the time-out. Spurious
// wake-ups return true: callers look at the word again.
bool FutexWait(int32_t* word, int32_t expected, int milliseconds);

// Wakes up to `count` waiters on the word.
void FutexWake(int32_t* word, int count = INT32_MAX);

}  // namespace core
