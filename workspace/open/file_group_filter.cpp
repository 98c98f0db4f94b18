/*
 * Copies from a source list to a target the entries that pass a time test and an event type test,
 * either of which may be off. The time test runs first and spares the entries it drops the
 * costlier event lookup. For the type test the second keys of the events are computed once; each
 * entry's span is then located in them by binary search, and the codes met there go into a sorted
 * list that is emptied for the next entry. The search needs the events in ascending time order.
 */
#include "workspace/open/file_group_filter.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "app/search/record_copy.h"
#include "foundation/helpers/time_helpers.h"
#include "texts/gps_tool.h"

namespace {

constexpr size_t kAlarmKindIndex = 18;

// A path without its terminator is malformed and names no recording.
bool IsAlarmRecordName(const RecordFileEntry& entry) {
    const char* firstPath = entry.group.paths[0];
    if (memchr(firstPath, 0, sizeof entry.group.paths[0]) == nullptr) return false;
    const char* name = CGPSTool::MatchRecordFileName(firstPath);
    return name != nullptr && name[kAlarmKindIndex] == 'A';
}

// The first element whose code is not below `code`.
template <typename Codes>
auto CodePlace(Codes& codes, AlarmTypeCode code) {
    return std::lower_bound(codes.begin(), codes.end(), code,
                            [](const auto& element, AlarmTypeCode value) { return element.first < value; });
}

// CodePlace gives the place where the code would stand, which may hold a higher code or be the
// end, so both are ruled out.
bool HasCode(const EventCodeMap& codes, AlarmTypeCode code) {
    const auto found = CodePlace(codes, code);
    return found != codes.end() && found->first == code;
}

bool HoldsAnyType(const EventCodeMap& codes, const std::vector<AlarmTypeCode>& types) {
    return std::any_of(types.begin(), types.end(), [&](AlarmTypeCode type) { return HasCode(codes, type); });
}

}  // namespace

// Holds a reference to the events, not a copy: the vector must outlive the timeline and stay
// unchanged, since keys[i] belongs to events[i].
EventTimeline::EventTimeline(const std::vector<ZIDERO_EVENT_INFO>& sortedEvents) : events(sortedEvents) {
    keys.reserve(events.size());
    for (const ZIDERO_EVENT_INFO& event : events) keys.push_back(SystemTimeKey(event.time));
}

void NoteEventCode(EventCodeMap& codes, AlarmTypeCode code, int32_t key) {
    const auto place = CodePlace(codes, code);
    if (place != codes.end() && place->first == code)
        place->second = key;
    else
        codes.insert(place, {code, key});
}

void CollectEventCodes(EventCodeMap& codes, const EventTimeline& timeline, const RecordFileEntry& entry) {
    const int64_t first = SystemTimeKey(entry.group.start);
    // The division drops the part second: a first key of 1000 and 59900 ms give 1059, and an event
    // at 1059 still counts.
    const int64_t last = first + entry.group.durationMs / 1000;
    auto key = std::lower_bound(timeline.keys.begin(), timeline.keys.end(), first);
    for (; key != timeline.keys.end() && *key <= last; ++key) {
        const ZIDERO_EVENT_INFO& event = timeline.events[static_cast<size_t>(key - timeline.keys.begin())];
        NoteEventCode(codes, static_cast<AlarmTypeCode>(event.code), *key);
    }
}

void FilterFileGroups(const std::vector<RecordFileEntry>& source, std::vector<RecordFileEntry>& target,
                      const SYSTEMTIME* start, const SYSTEMTIME* end, const std::vector<AlarmTypeCode>& types,
                      const std::vector<ZIDERO_EVENT_INFO>& events) {
    const bool timeTest = start != nullptr && end != nullptr;
    // kAllAlarmTypes turns the test off only when it stands alone; beside other types it is looked
    // up as a code like them.
    const bool typeTest = !types.empty() && !(types.size() == 1 && types[0] == kAllAlarmTypes);
    const int32_t startKey = timeTest ? SystemTimeKey(*start) : 0;
    const int32_t endKey = timeTest ? SystemTimeKey(*end) : 0;
    std::optional<EventTimeline> timeline;
    if (typeTest) timeline.emplace(events);
    EventCodeMap codes;
    for (const RecordFileEntry& entry : source) {
        if (timeTest) {
            const int32_t key = SystemTimeKey(entry.group.start);
            // Only the start counts: a slot that begins before the range and runs into it is left
            // out.
            if (key < startKey || key > endKey) continue;
        }
        if (typeTest) {
            if (!IsAlarmRecordName(entry)) continue;
            codes.clear();
            CollectEventCodes(codes, *timeline, entry);
            if (!HoldsAnyType(codes, types)) continue;
        }
        // Made in a cache-warm local, so the list's memory is written once.
        RecordFileEntry kept{};
        CopyFileGroup(kept, entry.group);
        target.push_back(kept);
    }
}
