// Reports through a status slot, and the doorbell that tells the player a
// report is waiting. A converter posts only while the new-report word is 0
// and never blocks its conversion on the player; the player takes a report
// when the word is 1 and acknowledges it by writing 0, which wakes a
// converter waiting to post its end.
//
//   new report | event               | next | done
//   0          | converter posts     | 1    | done, state, value, then the word (release); ring
//   1          | converter posts     | 1    | refused: the previous report stands
//   1          | player takes        | 1    | fields read after the word (acquire)
//   1          | player acknowledges | 0    | word written, converter woken
#pragma once

#include <cstdint>
#include <optional>

#include "outside/tarvikconvert/include/convert_protocol.h"

struct ConvertReport {
    int32_t done = 0;
    int32_t state = 0;
    int32_t value = 0;
    int32_t context = 0;
};

// False, nothing written, while an earlier report waits for its acknowledgement.
bool PostReport(ConvertStatusSlot& slot, int32_t state, int32_t value, int32_t done);
// The waiting report, or nullopt when there is none.
std::optional<ConvertReport> TakeReport(ConvertStatusSlot& slot);
void AckReport(ConvertStatusSlot& slot);
// Clears the slot's report words before a converter starts on it, keeping nothing.
void ResetStatus(ConvertStatusSlot& slot, int32_t context);
// A converter's wait for the acknowledgement, at most `milliseconds`; true
// when the slot is free for the next report.
bool WaitReportTaken(ConvertStatusSlot& slot, int milliseconds);
// Wakes a converter waiting in WaitReportTaken so that it looks at its slot.
void WakeConverter(ConvertStatusSlot& slot);

void RingDoorbell(ConvertShmHeader& header);
int32_t DoorbellCount(ConvertShmHeader& header);
// Sleeps until the doorbell differs from `seen`, at most `milliseconds`;
// true when it rang.
bool WaitDoorbell(ConvertShmHeader& header, int32_t seen, int milliseconds);
