// One group's task as the player writes it into a task slot and a converter
// reads it back. The reader checks every field of a copy of the slot, so a
// slot changed while it is read can never lead it astray.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside/tarvikconvert/include/convert_protocol.h"

struct ConvertTask {
    std::vector<std::string> paths;  // one per converted channel, in list order
    std::vector<int32_t> channels;   // 0-based channel of each path
    int32_t soundChannel = 0;
    int32_t startMs = 0;
    int32_t endMs = 0;
    std::string output;
};

// Fills every field but the in-use word. False, the slot unchanged, when the
// task has no path or more than 16, paths and channels differ in number, or
// a path or the output does not fit its 260-byte field with its NUL.
bool WriteTask(ConvertTaskSlot& slot, const ConvertTask& task);

// The task of a slot, or nullopt unless: count 1..16; each used path non-empty
// and NUL-terminated in its field; channels 0..15; 0 <= start <= end; an
// absolute output ending in ".mp4" or ".avi", NUL-terminated in its field.
std::optional<ConvertTask> ReadTask(const ConvertTaskSlot& slot);

// The in-use word, shared with the other side.
void SetSlotInUse(ConvertTaskSlot& slot, int32_t value);
int32_t SlotInUse(ConvertTaskSlot& slot);
