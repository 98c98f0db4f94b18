/*
 * Turns offsets and sizes into typed pointers to the slots of the shared segment.
 * LocateConverterPlace derives the number of places from the size of the status area, tests the
 * other arguments against it, and leaves the pointers themselves to ViewConvertSlots.
 */
#include "outside/tarvikconvert/include/convert_mapping.h"

std::optional<ConvertSlots> ViewConvertSlots(uint8_t* data, size_t size, int places) {
    // places is bounded before ConvertMappingSize multiplies it.
    if (data == nullptr || places < 1 || places > kMaxConvertPlaces || size < ConvertMappingSize(places))
        return std::nullopt;
    return ConvertSlots{reinterpret_cast<ConvertShmHeader*>(data),
                        reinterpret_cast<ConvertTaskSlot*>(data + ConvertTaskOffset(0)),
                        reinterpret_cast<ConvertStatusSlot*>(data + ConvertStatusAreaOffset(places)), places};
}

std::optional<ConverterPlace> LocateConverterPlace(uint8_t* data, size_t size, const ConverterArguments& arguments) {
    const int64_t slotSize = sizeof(ConvertStatusSlot);
    if (arguments.statusAreaSize <= 0 || arguments.statusAreaSize % slotSize != 0) return std::nullopt;
    const int64_t places = arguments.statusAreaSize / slotSize;
    if (places > kMaxConvertPlaces) return std::nullopt;
    const int count = static_cast<int>(places);
    // An 80-byte status area means 4 places, so it must start at 19064 in a segment of exactly
    // 19144 bytes.
    if (static_cast<size_t>(arguments.statusAreaOffset) != ConvertStatusAreaOffset(count) ||
        size != ConvertMappingSize(count))
        return std::nullopt;
    const int64_t fromFirst = arguments.taskOffset - static_cast<int64_t>(ConvertTaskOffset(0));
    if (fromFirst < 0 || fromFirst % static_cast<int64_t>(sizeof(ConvertTaskSlot)) != 0) return std::nullopt;
    const int64_t place = fromFirst / static_cast<int64_t>(sizeof(ConvertTaskSlot));
    // Task offset 10056 gives (10056 - 1048) / 4504 = place 2, whose status offset, counted from
    // the start of the status area, is 40.
    if (place >= places || arguments.statusOffset != place * slotSize) return std::nullopt;
    const auto slots = ViewConvertSlots(data, size, count);
    if (!slots) return std::nullopt;
    return ConverterPlace{slots->header, slots->tasks + place, slots->statuses + place, static_cast<int>(place), count};
}
