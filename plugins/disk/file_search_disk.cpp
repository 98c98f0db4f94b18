/*
 * Loads the recordings and events of one disk set and answers searches from memory. Initialise
 * fills the file and event lists, BuildIndexes sorts the event times, and ListDiskFiles then gives
 * the files common times and virtual names, asking HasEvent whether each counts as an alarm.
 * GroupAndReport gathers the names into time slots and finds the file behind a name by parsing
 * channel and start time back out of it. Use swaps one disk set for another. Public operations
 * that touch the loaded set take m_lock first, and the private helpers rely on that.
 */
#include "plugins/disk/file_search_disk.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "plugins/disk/disk_names.h"
#include "plugins/disk/disk_time.h"
#include "plugins/disk/file_dat.h"

namespace {

// Event type bits and the codes they are reported as, in reporting order.
struct DiskEventCode {
    uint32_t bit;
    uint32_t code;
};
constexpr DiskEventCode kDiskEventCodes[] = {
    {0x20000, 1018}, {0x4, 1107},    {0x10000, 1111}, {0x4000, 1102}, {0x8000, 1103}, {0x1, 1017},
    {0x2000, 1113},  {0x80000, 1019}, {0x40000, 1020}, {0x8, 1001},    {0x10, 1002},   {0x20, 1003},
    {0x40, 1004},    {0x80, 1005},    {0x100, 1006},   {0x200, 1007},  {0x400, 1008},
};

// Slots are names less than this many seconds apart.
constexpr int64_t kSlotSeconds = 3;

// The next pointer is read after visit returns, so visit must not remove the node it is given.
template <class T, class F>
void ForEachNode(CMyList<T>& list, F&& visit) {
    for (auto* node = list.Head(); node != nullptr; node = node->next) visit(node->data);
}

// The text may have at most 259 characters, since its closing zero is copied along into the 260
// bytes.
void CopyPath(char (&to)[260], const std::string& from) {
    std::memcpy(to, from.c_str(), from.size() + 1);
}

// The folder with a separator at its end.
std::string FolderWithSeparator(const char* folder) {
    std::string text = folder;
    if (text.empty() || (text.back() != '/' && text.back() != '\\')) text += '/';
    return text;
}

}  // namespace

CFileSearchDISK::~CFileSearchDISK() = default;

// Expects empty lists and indexes: Use resets first, and SearchEvent calls this only while nothing
// is loaded.
int CFileSearchDISK::Initialise(const std::string& root) {
    DiskManager manager = OpenDiskManager(root);
    if (!manager) return 1;
    VideoIndexManagerGetFileInfo(*manager, 0xFFFF, 1, 0xFFFFFFFF, m_files.data(), kDiskChannels);
    // An index that opens but lists no file counts as no disk set. m_manager stays null then,
    // which is how the other methods tell that nothing is loaded.
    bool any = false;
    for (auto& list : m_files) any = any || list.GetCount() > 0;
    if (!any) {
        for (auto& list : m_files) list.RemoveAll();
        return 1;
    }
    VideoIndexManagerGetEventInfo(*manager, 0xFFFF, 0xFFFFFFFE, 1, 0xFFFFFFFF, m_events.data(), kDiskChannels);
    m_manager = std::move(manager);
    // The root must be set and the event times sorted before ListDiskFiles runs, because it builds
    // names from the one and calls HasEvent on the other.
    m_root = root;
    BuildIndexes();
    ListDiskFiles();
    return 0;
}

// m_filesByStart points into the nodes of m_files, so the two have to be emptied together.
void CFileSearchDISK::Reset() {
    for (auto& list : m_files) list.RemoveAll();
    for (auto& list : m_events) list.RemoveAll();
    m_root.clear();
    m_names.clear();
    m_namesByStart.clear();
    for (auto& index : m_filesByStart) index.clear();
    for (auto& index : m_eventStarts) index.clear();
    for (auto& index : m_eventEnds) index.clear();
    m_manager.reset();
}

// Roots are compared as text, so another spelling of the same folder loads it again. The old set
// is dropped before the new one is tried: after a failure nothing is loaded.
bool CFileSearchDISK::Use(const std::string& folder) {
    if (m_manager && m_root == folder) return true;
    Reset();
    return Initialise(folder) == 0;
}

void CFileSearchDISK::BuildIndexes() {
    for (int list = 0; list < kDiskChannels; ++list) {
        ForEachNode(m_events[list], [&](const _event_index_info_st& event) {
            m_eventStarts[list].push_back(event.startTime);
            m_eventEnds[list].push_back(event.endTime);
        });
        // Starts and ends are sorted apart, so equal positions no longer belong to one event.
        // HasEvent only needs to know whether some time lies in a range.
        std::sort(m_eventStarts[list].begin(), m_eventStarts[list].end());
        std::sort(m_eventEnds[list].begin(), m_eventEnds[list].end());
    }
}

// True when an event of the channel starts or ends within start..end, both included. For a file of
// 100..160, an event of 150..200 counts by its start and one of 50..110 by its end.
bool CFileSearchDISK::HasEvent(uint32_t channel, uint32_t start, uint32_t end) const {
    for (int list = 0; list < kDiskChannels; ++list) {
        const auto* head = m_events[list].Head();
        // The first event's channel stands for its whole list, and the first list that matches
        // decides the answer.
        if (head == nullptr || head->data.channel != channel) continue;
        const auto within = [&](const std::vector<uint32_t>& times) {
            const auto first = std::lower_bound(times.begin(), times.end(), start);
            return first != times.end() && *first <= end;
        };
        return within(m_eventStarts[list]) || within(m_eventEnds[list]);
    }
    return false;
}

void CFileSearchDISK::ListDiskFiles() {
    // The channel with the most files sets the times, the lowest such channel on a tie. No other
    // list can then outlast the walk below.
    int reference = 0;
    for (int c = 1; c < kDiskChannels; ++c)
        if (m_files[c].GetCount() > m_files[reference].GetCount()) reference = c;
    std::array<CMyListNode<_file_info_st>*, kDiskChannels> at{};
    for (int c = 0; c < kDiskChannels; ++c) at[c] = m_files[c].Head();
    for (auto* ref = m_files[reference].Head(); ref != nullptr; ref = ref->next) {
        const uint32_t start = ref->data.startTime;
        const uint32_t end = ref->data.endTime;
        for (int c = 0; c < kDiskChannels; ++c) {
            if (at[c] == nullptr) continue;
            // The nth file of each channel takes the times of the reference's nth file, so files
            // recorded side by side share one start and fall into one slot.
            at[c]->data.startTime = start;
            at[c]->data.endTime = end;
            at[c] = at[c]->next;
            const bool alarm = HasEvent(static_cast<uint32_t>(c), start, end);
            if (auto name = BuildDiskName(m_root, start, c, alarm, kDiskRecordType))
                m_names.push_back({std::move(*name), start, static_cast<uint32_t>(c)});
        }
    }
    // Sorted only now, because the loop above has changed the start times.
    for (int c = 0; c < kDiskChannels; ++c) {
        ForEachNode(m_files[c], [&](const _file_info_st& file) { m_filesByStart[c].push_back(&file); });
        std::stable_sort(m_filesByStart[c].begin(), m_filesByStart[c].end(),
                         [](const _file_info_st* a, const _file_info_st* b) { return a->startTime < b->startTime; });
    }
    m_namesByStart.resize(m_names.size());
    for (size_t i = 0; i < m_names.size(); ++i) m_namesByStart[i] = i;
    std::stable_sort(m_namesByStart.begin(), m_namesByStart.end(),
                     [&](size_t a, size_t b) { return m_names[a].start < m_names[b].start; });
}

// Needs the exact start second. With equal starts the file that comes first in the list wins, as
// the sort was stable.
const _file_info_st* CFileSearchDISK::FindFile(int channel, int64_t start) const {
    if (channel < 0 || channel >= kDiskChannels) return nullptr;
    const auto& index = m_filesByStart[channel];
    const auto found = std::lower_bound(index.begin(), index.end(), start,
                                        [](const _file_info_st* file, int64_t t) { return file->startTime < t; });
    return found != index.end() && (*found)->startTime == start ? *found : nullptr;
}

std::vector<size_t> CFileSearchDISK::CollectSameSlot(size_t seed, const std::vector<bool>& taken) const {
    const int64_t start = m_names[seed].start;
    const auto before = [&](size_t name, int64_t t) { return int64_t{m_names[name].start} < t; };
    // The range is counted from the seed: a start of 100 takes in 98 to 102. Signed 64-bit
    // arithmetic keeps a start near 0 from wrapping.
    auto it = std::lower_bound(m_namesByStart.begin(), m_namesByStart.end(), start - kSlotSeconds + 1, before);
    std::vector<size_t> group;
    for (; it != m_namesByStart.end() && int64_t{m_names[*it].start} < start + kSlotSeconds; ++it)
        if (*it > seed && !taken[*it]) group.push_back(*it);
    std::sort(group.begin(), group.end());
    return group;
}

// out.count must come in as 0, since the path for several names counts up from it.
void CFileSearchDISK::FillGroup(const std::vector<size_t>& group, ZIDERO_FILE_GROUP& out) const {
    if (group.size() == 1) {
        out.count = 1;
        CopyPath(out.paths[0], m_names[group[0]].name);
        out.channel[0] = static_cast<int32_t>(m_names[group[0]].channel);
        return;
    }
    // Goes by ascending channel and takes the first name of each, so a group holds a channel once.
    for (uint32_t c = 0; c < kDiskChannels; ++c)
        for (size_t name : group)
            if (m_names[name].channel == c) {
                CopyPath(out.paths[out.count], m_names[name].name);
                out.channel[out.count++] = static_cast<int32_t>(c);
                break;
            }
}

// Sets start and duration from the files behind the paths; false when none could be used, and the
// group is then not reported.
bool CFileSearchDISK::FinishGroup(ZIDERO_FILE_GROUP& group) const {
    bool taken = false;
    for (uint32_t i = 0; i < group.count; ++i) {
        SYSTEMTIME time;
        const auto channel = DiskNameChannel(group.paths[i]);
        if (!channel || !DiskNameTime(group.paths[i], &time)) continue;
        const _file_info_st* file = FindFile(*channel, SystemTimeToTimeTUtc(time));
        if (file == nullptr) continue;
        // Signed: an entry still being written ends below its start.
        const int64_t length = int64_t{file->endTime} - int64_t{file->startTime};
        // A file without a positive length is passed over, unless it is the group's only or last
        // one.
        if (length <= 0 && group.count != 1 && i + 1 != group.count) continue;
        group.ioNames = ZIDERO_IO_NAME{};
        // The last file used sets the start, while the longest one sets the duration: lengths of
        // 58 and 60 s give 60000 ms.
        group.start = TimeTToSystemTimeUtc(file->startTime);
        if (length > 0) group.durationMs = std::max<uint32_t>(group.durationMs, static_cast<uint32_t>(length * 1000));
        taken = true;
    }
    return taken;
}

int CFileSearchDISK::GroupAndReport(void* user, ZIDERO_GROUP_CALLBACK callback) const {
    if (m_names.empty()) return 1;
    std::vector<bool> taken(m_names.size(), false);
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (taken[i]) continue;
        std::vector<size_t> group = CollectSameSlot(i, taken);
        // Every collected name is marked, including those FillGroup leaves out, so none of them
        // seeds a group later.
        for (size_t name : group) taken[name] = true;
        taken[i] = true;
        group.push_back(i);
        auto out = std::make_unique<ZIDERO_FILE_GROUP>();
        FillGroup(group, *out);
        if (!FinishGroup(*out)) continue;
        out->alarmFlag = DiskNameIsAlarm(out->paths[0]) ? 1 : 0;
        // The group is freed after this call, so the callback must copy what it wants to keep. It
        // runs with m_lock held.
        if (callback != nullptr) callback(out.get(), user);
    }
    return 0;
}

int CFileSearchDISK::SearchFile(const char*, void* user, ZIDERO_GROUP_CALLBACK callback) {
    CAutoLock hold(&m_lock);
    if (!m_manager) return 1;
    return GroupAndReport(user, callback);
}

int CFileSearchDISK::SearchEvent(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback) {
    CAutoLock hold(&m_lock);
    // A set that is already loaded is used as it is, without comparing its root to the folder.
    if (!m_manager && folder != nullptr) Initialise(FolderWithSeparator(folder));
    if (!m_manager) return 1;
    for (auto& list : m_events)
        ForEachNode(list, [&](const _event_index_info_st& event) {
            // An event is reported once for each known bit, in table order: typeBits 0x5 gives
            // 1107, then 1017.
            for (const DiskEventCode& entry : kDiskEventCodes) {
                if ((event.typeBits & entry.bit) == 0) continue;
                ZIDERO_EVENT_INFO info{};
                info.time = TimeTToSystemTimeUtc(event.startTime);
                info.eventClass = 2;
                info.code = entry.code;
                if (callback != nullptr) callback(&info, user);
            }
        });
    return 0;
}

int CFileSearchDISK::CheckFolder(const char* folder) {
    if (folder == nullptr) return 1;
    CAutoLock hold(&m_lock);
    return Use(FolderWithSeparator(folder)) ? 0 : 1;
}

int CFileSearchDISK::SearchDay(const char* folder, void* user, ZIDERO_DAY_CALLBACK callback) {
    if (folder == nullptr) return 1;
    CAutoLock hold(&m_lock);
    const std::string root = FolderWithSeparator(folder);
    // A folder that does not load still answers 0, with no callback made; only a null folder gives
    // 1.
    if (!Use(root)) return 0;
    if (root.size() >= kDiskPathSize) return 0;
    for (auto& list : m_files)
        ForEachNode(list, [&](const _file_info_st& file) {
            const SYSTEMTIME start = TimeTToSystemTimeUtc(file.startTime);
            ZIDERO_DAY_INFO day{};
            day.year = start.wYear;
            day.month = start.wMonth;
            day.day = start.wDay;
            CopyPath(day.path, root);
            if (callback != nullptr) callback(&day, user);
        });
    return 0;
}

std::vector<CFileSearchDISK::_tagDiskFile> CFileSearchDISK::ListedNames() {
    CAutoLock hold(&m_lock);
    return m_names;
}

CRecFile* CFileSearchDISK::OpenRecFile(const char* path, int channel, const ZIDERO_KEY*, int, int, int* result) {
    *result = 1;
    SYSTEMTIME time;
    if (!DiskNameTime(path, &time)) return nullptr;
    CAutoLock hold(&m_lock);
    // This may replace the loaded set when the path belongs to another root.
    if (!Use(DiskNameRoot(path))) return nullptr;
    const _file_info_st* file = FindFile(channel, SystemTimeToTimeTUtc(time));
    if (file == nullptr) return nullptr;
    // Built under the lock, because another thread's Use could clear the manager, root and entry.
    // OpenFile then runs unlocked and does not hold up other calls.
    auto reader = std::make_unique<CFileDat>(m_manager, m_root, *file);
    hold.Unlock();
    *result = reader->OpenFile(path, channel, nullptr, 0, 0);
    // On success the caller owns the reader; otherwise it is destroyed here.
    return *result == 0 ? reader.release() : nullptr;
}

const char* CFileSearchDISK::GetFileBaseName(const char* path) { return DiskBaseName(path); }

// Appends to channels without clearing it, and returns 1 when the name held a channel.
int CFileSearchDISK::GetChannelList(const char* path, std::vector<int>& channels) {
    const auto channel = DiskNameChannel(path);
    if (!channel) return 0;
    channels.push_back(*channel);
    return 1;
}

int CFileSearchDISK::IsAlarmFile(const char* path) { return DiskNameIsAlarm(path) ? 1 : 0; }

int CFileSearchDISK::GetFileTime(const char* path, SYSTEMTIME* time) { return DiskNameTime(path, time) ? 1 : 0; }

// Success is 0 here, unlike GetFileTime, which returns 1.
int CFileSearchDISK::GetFileType(const char*, int* type) {
    *type = kDiskRecordType;
    return 0;
}
