// The grouping of CFileSearchQEL: the channel files of one time slot, found
// by name, filtered by duration and size.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "foundation/helpers/debug_output.h"
#include "plugins/multi/file_search_qel.h"
#include "plugins/multi/file_size_cache.h"
#include "plugins/multi/name_groups.h"

namespace {

constexpr int kChannels = 16;
// A group longer than this is taken as a broken duration.
constexpr int32_t kLongestGroupMs = 72'000'000;
// Files no longer than this are dropped from a group whose duration reads 0.
constexpr uint64_t kSmallestUnfinishedFile = 512'000;

// The length is bounded by the field, so a path that fills all MAX_PATH bytes without a NUL is
// still read only to the field's end.
std::string PathText(const char (&path)[MAX_PATH]) { return std::string(path, strnlen(path, sizeof path)); }

}  // namespace

// Only the first channel that GetChannelList reports for a name counts. The outer loop runs over
// channels, so the group comes out in ascending channel order whatever the order of the
// candidates; with files of channels 5, 0 and 2, the entries are 0, 2 and 5. Candidates without a
// channel are passed over.
void CFileSearchQEL::FillGroupChannels(ZIDERO_FILE_GROUP* group, const std::vector<ZIDERO_FILE_RECORD>& candidates) {
    group->count = 0;
    for (int channel = 0; channel < kChannels; ++channel) {
        for (const ZIDERO_FILE_RECORD& candidate : candidates) {
            std::vector<int> channels;
            GetChannelList(candidate.path, channels);
            if (channels.empty() || channels.front() != channel) continue;
            memcpy(group->paths[group->count], candidate.path, sizeof candidate.path);
            group->channel[group->count] = channel;
            ++group->count;
            break;
        }
    }
}

ZIDERO_FILE_GROUP CFileSearchQEL::FilterGroupFiles(const ZIDERO_FILE_GROUP& group, FileSizeCache& sizes) {
    // The cast makes a duration of 0xFFFFFFFF read as -1, so it falls under the size rule for
    // unfinished files and not under the 20-hour limit.
    const int32_t duration = static_cast<int32_t>(group.durationMs);
    ZIDERO_FILE_GROUP filtered = group;
    filtered.count = 0;
    memset(filtered.paths, 0, sizeof filtered.paths);
    memset(filtered.channel, 0, sizeof filtered.channel);
    if (duration > kLongestGroupMs) return filtered;
    const uint32_t count = std::min<uint32_t>(group.count, kChannels);
    for (uint32_t i = 0; i < count; ++i) {
        // The size is looked up only when the duration is 0 or less, so finished groups cost no
        // folder listing.
        if (duration <= 0 && sizes.SizeOf(PathText(group.paths[i])) <= kSmallestUnfinishedFile) continue;
        memcpy(filtered.paths[filtered.count], group.paths[i], sizeof group.paths[i]);
        filtered.channel[filtered.count] = group.channel[i];
        ++filtered.count;
    }
    return filtered;
}

int CFileSearchQEL::GroupFilesByName(const std::vector<ZIDERO_FILE_RECORD>& records, void* user,
                                     ZIDERO_GROUP_CALLBACK callback) {
    if (records.empty()) return 1;
    NameGroupIndex index(records);
    std::unordered_map<std::string, std::vector<size_t>> recordsByPath;
    for (size_t i = 0; i < records.size(); ++i) recordsByPath[PathText(records[i].path)].push_back(i);
    // The cache lives for one call, so the next search lists the folders anew and sees files that
    // have grown since.
    FileSizeCache sizes;
    // Records taken into a group leave the list; the seeds are those left.
    std::vector<bool> taken(records.size(), false);
    for (size_t seed = 0; seed < records.size(); ++seed) {
        if (taken[seed]) continue;
        taken[seed] = true;
        std::vector<size_t> found;
        // Starting at seed + 1 keeps the seed out of its own result. Every record before it is
        // already taken, either as a seed or as a partner.
        index.FindGroupFile(seed + 1, records[seed].path, taken, found);
        std::vector<ZIDERO_FILE_RECORD> candidates;
        for (const size_t partner : found) {
            taken[partner] = true;
            candidates.push_back(records[partner]);
        }
        // The seed goes in last, so where a partner has the same channel FillGroupChannels picks
        // the partner.
        candidates.push_back(records[seed]);

        ZIDERO_FILE_GROUP group{};
        // A file without partners skips the channel lookup, so a name that yields no channel still
        // forms a group of one.
        if (candidates.size() < 2) {
            memcpy(group.paths[0], records[seed].path, sizeof records[seed].path);
            group.count = 1;
        } else {
            // A path listed more than once must not seed a second group, so its later records are
            // taken too.
            for (const ZIDERO_FILE_RECORD& candidate : candidates)
                for (const size_t same : recordsByPath[PathText(candidate.path)])
                    if (same > seed) taken[same] = true;
            FillGroupChannels(&group, candidates);
        }
        // On failure the group is dropped, but its records stay taken and are not tried again
        // under another seed.
        if (!FillGroupInfo(&group)) {
            DebugPrintf("%s", "");
            DebugPrintf("%s", "duqu shijian shibai");
            continue;
        }
        group.alarmFlag = IsAlarmFile(group.paths[0]) ? 1 : 0;
        // This must follow FillGroupInfo: the group starts zeroed, and nothing else here can set
        // the duration that the filter goes by. The callback receives a local object, so the
        // pointer holds only during the call.
        const ZIDERO_FILE_GROUP filtered = FilterGroupFiles(group, sizes);
        if (filtered.count > 0 && callback) callback(&filtered, user);
    }
    return 0;
}
