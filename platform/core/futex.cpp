/*
 * Thin wrappers over the futex system call, which keep no state besides the caller's word.
 */
#include "platform/core/futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace core {

bool FutexWait(int32_t* word, int32_t expected, int milliseconds) {
    timespec timeout{};
    timeout.tv_sec = milliseconds / 1000;
    // The time-out is relative: 1500 ms becomes 1 s and 500000000 ns.
    timeout.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    const long result = syscall(SYS_futex, word, FUTEX_WAIT, expected, &timeout, nullptr, 0);
    // A word that already differed (EAGAIN) and a signal (EINTR) both count as a wake-up.
    return result == 0 || errno != ETIMEDOUT;
}

void FutexWake(int32_t* word, int count) { syscall(SYS_futex, word, FUTEX_WAKE, count, nullptr, nullptr, 0); }

}  // namespace core
