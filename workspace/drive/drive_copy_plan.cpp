/*
 * Turns search results into a copy list: one function keeps the alarm slots, the other maps their
 * paths to destinations. Only oversized slots are counted as skipped; single unusable paths are
 * dropped silently.
 */
#include "workspace/drive/drive_copy_plan.h"

#include <cstring>

#include "foundation/helpers/log.h"
#include "texts/gps_tool.h"

std::vector<RecordFileEntry> AlarmSlotsOf(const std::vector<RecordFileEntry>& found) {
    std::vector<RecordFileEntry> alarmSlots;
    for (const RecordFileEntry& entry : found)
        if (entry.group.alarmFlag == 1) alarmSlots.push_back(entry);
    return alarmSlots;
}

DriveCopyPlan MakeDriveCopyPlan(const std::vector<RecordFileEntry>& alarmSlots, const std::string& target) {
    constexpr uint32_t kPathSlots = 16;
    DriveCopyPlan plan;
    for (const RecordFileEntry& entry : alarmSlots) {
        const ZIDERO_FILE_GROUP& group = entry.group;
        // The count comes from the recordings.
        if (group.count > kPathSlots) {
            // A count of 17 would index past the path table, so the whole slot goes.
            CLog::Write(CLog::GetInstance(), 1, "MakeDriveCopyPlan: a slot of %u channels skipped", group.count);
            ++plan.skippedGroups;
            continue;
        }
        for (uint32_t i = 0; i < group.count; ++i) {
            const char* path = group.paths[i];
            // Checked before the path is used as a C string, which would otherwise be read beyond
            // its field.
            if (memchr(path, 0, sizeof group.paths[i]) == nullptr) continue;
            const char* name = CGPSTool::MatchRecordFileName(path);
            // A record name is 26 or 27 plain characters; one holding a
            // separator would leave the target.
            if (name == nullptr || strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr) continue;
            // No separator is added: "/out/" gives "/out/name", but "/out" would give "/outname".
            plan.pairs.push_back({path, target + name});
        }
    }
    return plan;
}
