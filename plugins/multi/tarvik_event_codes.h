// The event codes the recorders' logs produce, by source.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// ZIDERO_EVENT_INFO::eventClass values.
inline constexpr uint32_t kEventClassOperation = 1;
inline constexpr uint32_t kEventClassAlarm = 2;
inline constexpr uint32_t kEventClassState = 3;

// Kinds of the "tarvik.log" records.
inline constexpr uint32_t kTarvikKindState = 10000;
inline constexpr uint32_t kTarvikKindOperation = 10001;
inline constexpr uint32_t kTarvikKindAlarm = 10002;

struct EventCode {
    uint32_t eventClass;
    uint32_t code;

    bool operator==(const EventCode&) const = default;
};

// A "tarvik.log" record: one event per listed alarm bit, in bit order 0, 1,
// 3, 8-13; at most one for the other kinds.
std::vector<EventCode> TarvikLogEvents(uint32_t kind, uint32_t value);
// An alarm-log or operation-log record's code; nothing for unknown codes.
std::optional<uint32_t> AlarmLogCode(uint32_t code);
std::optional<uint32_t> OperationLogCode(uint32_t code);
