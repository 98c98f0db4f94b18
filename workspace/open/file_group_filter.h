// The search criteria applied to the found time slots: a time range on the
// slot's start and a set of event types that must occur within the slot.
// Pure; any thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/alarm_type_code.h"
#include "app/search/record_file_entry.h"
#include "platform/core/win_types.h"
#include "media_source/zidero.h"

// Events in time order with their second keys, computed once per filtering
// so that each slot's events are found by binary search.
struct EventTimeline {
    explicit EventTimeline(const std::vector<ZIDERO_EVENT_INFO>& sortedEvents);

    const std::vector<ZIDERO_EVENT_INFO>& events;
    std::vector<int32_t> keys;  // SystemTimeKey of each event
};

// Event code to the key of its last event within the slot, kept sorted by
// code in a flat list whose room is reused from slot to slot.
using EventCodeMap = std::vector<std::pair<AlarmTypeCode, int32_t>>;

// Sets the code's key, adding the code in its place when it is new.
void NoteEventCode(EventCodeMap& codes, AlarmTypeCode code, int32_t key);

// The codes of the events within [start, start + durationMs / 1000] of the
// entry, in seconds; a later event of a code overwrites an earlier one.
void CollectEventCodes(EventCodeMap& codes, const EventTimeline& timeline, const RecordFileEntry& entry);

// Appends to `target`, in order, fresh copies (state 0) of the source
// entries that pass: with `start` and `end` given, a start within both
// (inclusive); unless `types` is empty or just kAllAlarmTypes, an alarm
// recording ('A' at 18 of its first file's record name) holding an event of
// one of the types.
void FilterFileGroups(const std::vector<RecordFileEntry>& source, std::vector<RecordFileEntry>& target,
                      const SYSTEMTIME* start, const SYSTEMTIME* end, const std::vector<AlarmTypeCode>& types,
                      const std::vector<ZIDERO_EVENT_INFO>& events);
