/*
 * Answers questions about .krv recordings by parsing their names, and gathers the files of a
 * folder into time slots. A search lists the folder, takes a record as seed, collects the later
 * records whose paths match it up to the last ten characters, then completes the group and passes
 * it to the callback. The records already used are marked in a list the search itself owns, so one
 * search puts no record into two slots.
 */
#include "plugins/krv/file_search_krv.h"

#include <cstring>
#include <memory>

#include "plugins/krv/avsrc_krv.h"
#include "plugins/krv/file_krv.h"
#include "plugins/krv/krv_name.h"

namespace {

constexpr size_t kSlotSuffix = 10;
constexpr size_t kNameTimeGroupLimit = 4;

// In a full 26-character name the last ten are positions 16 to 25, from the alarm letter to the
// extension, so folder, date and time must agree. The length test comes first because the
// subtraction would wrap on a shorter path.
bool SameSlot(const char* a, const char* b) {
    const size_t length = strlen(a);
    return length >= kSlotSuffix && strlen(b) == length && strncmp(a, b, length - kSlotSuffix) == 0;
}

}  // namespace

CRecFile* CFileSearchKrv::OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount,
                                      int checkKey, int* result) {
    int ignored = 1;
    if (result == nullptr) result = &ignored;
    auto reader = std::make_unique<CFileKrv>();
    *result = reader->OpenFile(path, channel, keys, keyCount, checkKey);
    // The caller owns the reader only on 0. Any other code destroys it here, and the code in
    // result is all that remains.
    return *result == 0 ? reader.release() : nullptr;
}

const char* CFileSearchKrv::GetFileBaseName(const char* path) { return KrvBaseName(path); }

int CFileSearchKrv::GetChannelList(const char* path, std::vector<int>& channels) {
    return KrvNameChannels(path, channels) ? 1 : 0;
}

int CFileSearchKrv::IsAlarmFile(const char* path) { return KrvNameIsAlarm(path) ? 1 : 0; }

int CFileSearchKrv::GetFileTime(const char* path, SYSTEMTIME* time) { return KrvNameTime(path, time) ? 1 : 0; }

int CFileSearchKrv::GetFileType(const char* path, int* type) {
    if (type == nullptr) return 0;
    *type = KrvNameType(path);
    // The type is stored even when the answer is 0, so a caller that ignores the answer sees the
    // unknown value.
    return *type == static_cast<int>(ZIDERO_RECORD_TYPE_UNKNOWN) ? 0 : 1;
}

bool CFileSearchKrv::GroupSamePrefix(const std::vector<ZIDERO_FILE_RECORD>& records, size_t seed,
                                     std::vector<bool>& taken, ZIDERO_FILE_GROUP& group) {
    std::vector<ZIDERO_FILE_RECORD> members{records[seed]};
    taken[seed] = true;
    // Both searches pass the first free record of a slot as seed, so no earlier record can match
    // and the scan may start behind it.
    for (size_t i = seed + 1; i < records.size(); ++i) {
        if (taken[i] || !SameSlot(records[i].path, records[seed].path)) continue;
        taken[i] = true;
        members.push_back(records[i]);
    }
    group = ZIDERO_FILE_GROUP{};
    group.start = records[seed].time;
    CollectGroupFiles(members, &group);
    return members.size() > 1;
}

bool CFileSearchKrv::Report(ZIDERO_FILE_GROUP& group, void* user, ZIDERO_GROUP_CALLBACK callback) {
    if (group.count == 0 || !FillGroupInfo(&group)) return false;
    // The first collected file decides the alarm flag for the whole group.
    group.alarmFlag = IsAlarmFile(group.paths[0]) ? 1 : 0;
    if (callback) callback(&group, user);
    return true;
}

int CFileSearchKrv::SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) {
    std::vector<ZIDERO_FILE_RECORD> records;
    ListFiles(folder, kKrvFilePattern, records);
    std::vector<bool> taken(records.size(), false);
    for (size_t seed = 0; seed < records.size(); ++seed) {
        if (taken[seed]) continue;
        ZIDERO_FILE_GROUP group;
        GroupSamePrefix(records, seed, taken, group);
        Report(group, user, callback);
    }
    return 0;
}

int CFileSearchKrv::SearchMatchFile(const char* path, void* user, ZIDERO_GROUP_CALLBACK callback) {
    const char* base = KrvBaseName(path);
    if (base == nullptr) return 1;
    // The folder keeps its separator and the caller's spelling. SameSlot compares whole paths, so
    // a listed path must begin with this same text to match.
    const std::string folder(path, static_cast<size_t>(base - path));
    std::vector<ZIDERO_FILE_RECORD> records;
    ListFiles(folder.c_str(), kKrvFilePattern, records);
    for (size_t seed = 0; seed < records.size(); ++seed) {
        if (!SameSlot(records[seed].path, path)) continue;
        std::vector<bool> taken(records.size(), false);
        ZIDERO_FILE_GROUP group;
        GroupSamePrefix(records, seed, taken, group);
        // The first match already gathers the whole slot, so its outcome is final.
        return Report(group, user, callback) ? 0 : 1;
    }
    return 1;
}

int CFileSearchKrv::SearchFileByNameTime(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) {
    return SearchFileByTime(folder, kKrvFilePattern, user, callback, kNameTimeGroupLimit);
}
