// Views of the shared segment: the player's (every place) and a converter's
// (its own place, located from its command line and checked against the
// segment's size before any slot is touched).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "outside/tarvikconvert/include/converter_arguments.h"
#include "outside/tarvikconvert/include/convert_protocol.h"

struct ConvertSlots {
    ConvertShmHeader* header = nullptr;
    ConvertTaskSlot* tasks = nullptr;       // `places` slots
    ConvertStatusSlot* statuses = nullptr;  // `places` slots
    int places = 0;
};

// nullopt when `places` is outside 1..kMaxConvertPlaces or the segment is
// smaller than ConvertMappingSize(places). `data` must be 4-byte aligned.
std::optional<ConvertSlots> ViewConvertSlots(uint8_t* data, size_t size, int places);

struct ConverterPlace {
    ConvertShmHeader* header = nullptr;
    ConvertTaskSlot* task = nullptr;
    ConvertStatusSlot* status = nullptr;
    int place = 0;
    int places = 0;
};

// The place the arguments name, when they describe exactly this segment:
// a status area of N whole slots (N in 1..kMaxConvertPlaces) right after N
// task slots, a task offset on a slot boundary, the status slot of the same
// place, and a segment of ConvertMappingSize(N) bytes.
std::optional<ConverterPlace> LocateConverterPlace(uint8_t* data, size_t size, const ConverterArguments& arguments);
