/*
 * Translates the numbers found in recorder logs into event codes by table lookup. Single codes go
 * through MapCode and a range table for their source, while the alarm value of a "tarvik.log"
 * record is a bit mask that can yield several events. Numbers outside the tables produce no event.
 */
#include "plugins/multi/tarvik_event_codes.h"

#include <iterator>

namespace {

// Alarm bits of a "tarvik.log" alarm record, in the order they are reported.
struct AlarmBit {
    int bit;
    uint32_t code;
};
// Table order is report order: 0x102 has bits 1 and 8 set and gives 1018, then 1001. Bits not
// listed are ignored.
constexpr AlarmBit kTarvikAlarmBits[] = {{0, 1017}, {1, 1018}, {3, 1019}, {8, 1001}, {9, 1002},
                                         {10, 1003}, {11, 1004}, {12, 1005}, {13, 1006}};

// A run of source codes mapped onto consecutive event codes.
struct CodeRange {
    uint32_t first;
    uint32_t last;
    uint32_t firstCode;
};

// Both ends of a range are inclusive and the offset is kept: with kOperationRanges, 0x20003 gives
// 2101 + 2 = 2103.
std::optional<uint32_t> MapCode(uint32_t code, const CodeRange* ranges, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (code >= ranges[i].first && code <= ranges[i].last) return ranges[i].firstCode + (code - ranges[i].first);
    return std::nullopt;
}

constexpr CodeRange kAlarmRanges[] = {
    {0x10001, 0x10008, 1001}, {0x1000B, 0x1000B, 1101}, {0x1000C, 0x1000C, 1019}, {0x1000D, 0x1000D, 1020},
    {0x1000E, 0x1000E, 1018}, {0x10010, 0x1001B, 1103}, {1102, 1102, 1102},
};

// 0x2001E lies between the ranges and has no event, yet the event codes run on without a gap:
// 0x2001D gives 2129 and 0x2001F gives 2130.
constexpr CodeRange kOperationRanges[] = {{0x20001, 0x2001D, 2101}, {0x2001F, 0x20029, 2130}};

// Plain 2 and 3 are not mapped; events 2002 and 2003 come only from 0x20002 and 0x20003.
constexpr CodeRange kTarvikOperationRanges[] = {
    {1, 1, 2001}, {4, 24, 2004}, {0x20002, 0x20002, 2002}, {0x20003, 0x20003, 2003}};

constexpr CodeRange kTarvikStateRanges[] = {{1, 3, 3001}};

}  // namespace

std::vector<EventCode> TarvikLogEvents(uint32_t kind, uint32_t value) {
    std::vector<EventCode> events;
    if (kind == kTarvikKindAlarm) {
        for (const AlarmBit& alarm : kTarvikAlarmBits)
            if (value & (1u << alarm.bit)) events.push_back({kEventClassAlarm, alarm.code});
    } else if (kind == kTarvikKindOperation) {
        if (auto code = MapCode(value, kTarvikOperationRanges, std::size(kTarvikOperationRanges)))
            events.push_back({kEventClassOperation, *code});
    } else if (kind == kTarvikKindState) {
        if (auto code = MapCode(value, kTarvikStateRanges, std::size(kTarvikStateRanges)))
            events.push_back({kEventClassState, *code});
    }
    return events;
}

std::optional<uint32_t> AlarmLogCode(uint32_t code) {
    return MapCode(code, kAlarmRanges, std::size(kAlarmRanges));
}

std::optional<uint32_t> OperationLogCode(uint32_t code) {
    return MapCode(code, kOperationRanges, std::size(kOperationRanges));
}
