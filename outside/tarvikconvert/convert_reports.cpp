/*
 * Passes reports between processes, with newReport both as the flag that orders the other fields
 * and as the word a converter sleeps on. The doorbell is a counter in the common header, so the
 * player can wait for all places at once.
 */
#include "outside/tarvikconvert/include/convert_reports.h"

#include <atomic>

#include "platform/core/futex.h"

namespace {

std::atomic_ref<int32_t> Word(int32_t& word) { return std::atomic_ref<int32_t>(word); }

}  // namespace

// The acquire pairs with the release in AckReport, so the player has finished reading before the
// fields are overwritten.
bool PostReport(ConvertStatusSlot& slot, int32_t state, int32_t value, int32_t done) {
    if (Word(slot.newReport).load(std::memory_order_acquire) != 0) return false;
    Word(slot.done).store(done, std::memory_order_relaxed);
    Word(slot.state).store(state, std::memory_order_relaxed);
    Word(slot.value).store(value, std::memory_order_relaxed);
    Word(slot.newReport).store(1, std::memory_order_release);
    return true;
}

// Leaves newReport at 1, so the same report can be taken again until AckReport frees the slot.
std::optional<ConvertReport> TakeReport(ConvertStatusSlot& slot) {
    if (Word(slot.newReport).load(std::memory_order_acquire) != 1) return std::nullopt;
    return ConvertReport{Word(slot.done).load(std::memory_order_relaxed),
                         Word(slot.state).load(std::memory_order_relaxed),
                         Word(slot.value).load(std::memory_order_relaxed),
                         Word(slot.context).load(std::memory_order_relaxed)};
}

void AckReport(ConvertStatusSlot& slot) {
    Word(slot.newReport).store(0, std::memory_order_release);
    core::FutexWake(&slot.newReport);
}

void ResetStatus(ConvertStatusSlot& slot, int32_t context) {
    Word(slot.done).store(0, std::memory_order_relaxed);
    Word(slot.state).store(0, std::memory_order_relaxed);
    Word(slot.value).store(0, std::memory_order_relaxed);
    Word(slot.context).store(context, std::memory_order_relaxed);
    Word(slot.newReport).store(0, std::memory_order_release);
}

bool WaitReportTaken(ConvertStatusSlot& slot, int milliseconds) {
    if (Word(slot.newReport).load(std::memory_order_acquire) == 0) return true;
    // The futex sleeps only if the word is still 1, so an acknowledgement just after the check
    // above is not missed; the reload decides the result, whatever ended the wait.
    core::FutexWait(&slot.newReport, 1, milliseconds);
    return Word(slot.newReport).load(std::memory_order_acquire) == 0;
}

// newReport stays unchanged, so WaitReportTaken may return false before its time is up.
void WakeConverter(ConvertStatusSlot& slot) { core::FutexWake(&slot.newReport); }

void RingDoorbell(ConvertShmHeader& header) {
    Word(header.doorbell).fetch_add(1, std::memory_order_release);
    core::FutexWake(&header.doorbell);
}

int32_t DoorbellCount(ConvertShmHeader& header) { return Word(header.doorbell).load(std::memory_order_acquire); }

// Read seen with DoorbellCount before looking through the slots; a ring during that look then ends
// the wait at once. Only inequality is tested, so the counter may wrap.
bool WaitDoorbell(ConvertShmHeader& header, int32_t seen, int milliseconds) {
    if (DoorbellCount(header) != seen) return true;
    core::FutexWait(&header.doorbell, seen, milliseconds);
    return DoorbellCount(header) != seen;
}
