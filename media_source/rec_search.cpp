/*
 * Walks recording folders, checks whether files open, and groups channel files recorded together.
 * Names are interpreted through the virtual rules of the derived family, and files are opened
 * through its factory. A search by time lists the folder into records, lets each free record seed
 * a group, joins records of other channels close to it in time, orders them by channel, then opens
 * the files to complete the group before the callback sees it. Folder arguments are joined to
 * names as plain text, so they must end with their separator.
 */
#include "media_source/rec_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/helpers/log.h"
#include "foundation/helpers/text_helpers.h"
#include "foundation/helpers/time_helpers.h"
#include "platform/core/folder_listing.h"
#include "media_source/seg_exception.h"

namespace {

// The tolerance pass of the grouping runs only below kToleranceBelow.
constexpr size_t kToleranceBelow = 4;
// Compared with a strict less-than: a gap of 3 seconds joins, one of 4 does not.
constexpr int kToleranceSeconds = 4;
// Channels run from 0 to 15; files of other channels are not collected into a group.
constexpr int kChannels = 16;

// Copies a path into a fixed 260-byte field; a path that does not fit is
// refused with a log line, never cut.
bool CopyPathField(const std::string& path, char (&field)[MAX_PATH]) {
    // Equality is refused too, because the terminating NUL needs a byte: the longest path that
    // fits has 259 characters.
    if (path.size() >= sizeof field) {
        CLog::Write(CLog::GetInstance(), 2, "path too long for its 260-byte field, skipped: %s", path.c_str());
        return false;
    }
    memcpy(field, path.c_str(), path.size() + 1);
    return true;
}

// Lists "<folder part><pattern part>" the way a wildcard search of that
// whole text does: the folder is everything up to the last '/'.
std::vector<core::FolderEntry> ListPattern(const std::string& patternPath) {
    const size_t slash = patternPath.rfind('/');
    // Text without a '/' lists nothing, and a folder that cannot be listed counts as empty, so
    // callers see no difference between a failure and no match.
    if (slash == std::string::npos) return {};
    auto entries = core::ListFolder(patternPath.substr(0, slash + 1), patternPath.substr(slash + 1));
    return entries ? std::move(*entries) : std::vector<core::FolderEntry>{};
}

// Keeps a group to one file per channel.
bool HasChannel(const std::vector<ZIDERO_FILE_RECORD>& candidates, int channel) {
    return std::any_of(candidates.begin(), candidates.end(),
                       [channel](const ZIDERO_FILE_RECORD& record) { return record.channel == channel; });
}

}  // namespace

CRecSearch::~CRecSearch() = default;

// Checks the form before converting: "2024-05-17" passes, "2024-5-17" does not, since the month
// needs two digits. The day is only held to 1..31, whatever the month. A null `day` makes this a
// pure test of the name, which the folder walk uses.
bool CRecSearch::ParseDayFolderName(const char* name, ZIDERO_DAY_INFO* day) {
    std::vector<std::string> pieces;
    SplitString(name, '-', pieces);
    // Further pieces are ignored, so "2024-05-17-a" is accepted as well.
    if (pieces.size() < 3) return false;
    const std::string& year = pieces[0];
    const std::string& month = pieces[1];
    const std::string& dayText = pieces[2];
    if (year.size() != 4 || !IsAllDigits(year.c_str())) return false;
    if (month.size() != 2 || !IsAllDigits(month.c_str())) return false;
    // Only the day's first two characters count: "05x" is day 5.
    if (dayText.size() < 2 || !IsAllDigits(dayText.substr(0, 2).c_str())) return false;
    const int yearValue = atoi(year.c_str());
    const int monthValue = atoi(month.c_str());
    const int dayValue = atoi(dayText.substr(0, 2).c_str());
    if (yearValue < 1970 || yearValue > 2050 || monthValue < 1 || monthValue > 12 || dayValue < 1 || dayValue > 31)
        return false;
    if (day) {
        day->year = yearValue;
        day->month = monthValue;
        day->day = dayValue;
    }
    return true;
}

int CRecSearch::SearchDay(const char* root, void* user, ZIDERO_DAY_CALLBACK callback) {
    if (root == nullptr) return 0;
    const std::string rootText = root;
    for (const core::FolderEntry& entry : ListPattern(rootText + "*-*-*")) {
        ZIDERO_DAY_INFO day{};
        if (!entry.isFolder || !ParseDayFolderName(entry.name.c_str(), &day)) continue;
        const std::string folder = rootText + entry.name;
        // The reported path ends in a separator of the style it already uses: a backslash if it
        // contains one, else a slash.
        const char separator = folder.find('\\') != std::string::npos ? '\\' : '/';
        if (!CopyPathField(folder + separator, day.path)) continue;
        if (callback) callback(&day, user);
    }
    return 0;
}

int CRecSearch::FirstChannel(const char* path) {
    std::vector<int> channels;
    GetChannelList(path, channels);
    // Channel 0 stands in when the name yields none, so the file is still tried.
    return channels.empty() ? 0 : channels.front();
}

int CRecSearch::CheckFile(const char* path, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                          ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    if (path == nullptr || GetFileBaseName(path) == nullptr) return 1;
    return CheckOneFile(path, FirstChannel(path), keys, keyCount, checkKey, terminal, ioNames);
}

int CRecSearch::CheckOneFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                             ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    try {
        // Starts as a failure, so a factory that returns without setting it counts as not opened.
        int result = 1;
        // Ownership is taken at once, so the reader is deleted on each way out, including an
        // exception from the calls below.
        std::unique_ptr<CRecFile> reader(OpenRecFile(path, channel, keys, keyCount, checkKey, &result));
        if (result == 0 && reader) {
            if (terminal) reader->GetTerminalInfo(terminal);
            if (ioNames) reader->GetIOName(ioNames);
            reader->CloseFile();
        }
        return result;
    } catch (const SegException& exception) {
        CLog::Write(CLog::GetInstance(), 2, "get exception: %s  %s", exception.Message().c_str(),
                    exception.Detail().c_str());
    } catch (...) {
        CLog::Write(CLog::GetInstance(), 2, "%s", " get unkonw execption..");
    }
    return 1;
}

int CRecSearch::CheckFolder(const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                            ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) {
    if (folder == nullptr) return 1;
    std::string path = folder;
    // Works on a copy, so the caller's text is unchanged: "/rec?2024-05-17?" is walked as
    // "/rec/2024-05-17/".
    std::replace(path.begin(), path.end(), '?', '/');
    std::vector<FolderId> inside;
    return CheckFolderWalk(path, inside, keys, keyCount, checkKey, terminal, ioNames);
}

// `inside` holds the folders of the walk from the first down to this one: a
// day-named link back to one of them would otherwise recurse without end.
int CRecSearch::CheckFolderWalk(const std::string& folder, std::vector<FolderId>& inside, const ZIDERO_KEY* keys,
                                int keyCount, int checkKey, ZIDERO_TERMINAL_INFO* terminal,
                                ZIDERO_IO_NAME* ioNames) {
    // Holds the answer of the latest file or day folder checked, and stays 1 when there was none.
    // A refused file followed by one that fails to open therefore gives 1, not 2.
    int result = 1;
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) return result;
    for (const FolderId& id : inside) {
        // Device and inode together identify a folder whichever path or link led to it, which a
        // comparison of path texts would miss.
        if (id.device == info.st_dev && id.inode == info.st_ino) {
            CLog::Write(CLog::GetInstance(), 2, "folder already being walked, passed over: %s", folder.c_str());
            return result;
        }
    }
    inside.push_back({info.st_dev, info.st_ino});
    for (const core::FolderEntry& entry : ListPattern(folder + "*.*")) {
        if (entry.isFolder) {
            // Of the subfolders, only day-named ones are entered; the test needs no date back,
            // hence the null.
            if (entry.name[0] == '.' || !ParseDayFolderName(entry.name.c_str(), nullptr)) continue;
            result = CheckFolderWalk(folder + entry.name + "/", inside, keys, keyCount, checkKey, terminal,
                                     ioNames);
            // A day folder that answers 2 ends the walk at this level, and the 2 is passed up the
            // same way through the levels above.
            if (result == 0 || result == 2) break;
        } else {
            const std::string path = folder + entry.name;
            if (GetFileBaseName(path.c_str()) == nullptr) continue;
            result = CheckOneFile(path.c_str(), FirstChannel(path.c_str()), keys, keyCount, checkKey, terminal,
                                  ioNames);
            // A refused file (2) does not end the walk: a later file may open.
            if (result == 0) break;
        }
    }
    // Pairs with the push above, so the list holds ancestors only; a folder reached again from a
    // sibling is walked again. A return added inside the loop would have to pop as well.
    inside.pop_back();
    return result;
}

void CRecSearch::ListFiles(const char* folder, const char* pattern, std::vector<ZIDERO_FILE_RECORD>& records) {
    if (folder == nullptr || pattern == nullptr) return;
    const std::string folderText = folder;
    for (const core::FolderEntry& entry : ListPattern(folderText + pattern)) {
        if (entry.isFolder) continue;
        const std::string path = folderText + entry.name;
        if (GetFileBaseName(path.c_str()) == nullptr) continue;
        ZIDERO_FILE_RECORD record{};
        if (!CopyPathField(path, record.path)) continue;
        GetFileTime(path.c_str(), &record.time);
        std::vector<int> channels;
        GetChannelList(path.c_str(), channels);
        // The one record is reused with only the channel changed, so a file with channels 0 and 1
        // gives two entries with the same path and time. A file without channels gives none.
        for (const int channel : channels) {
            record.channel = channel;
            records.push_back(record);
        }
    }
}

// Opens the group's files in order and lets each accepted one overwrite the start, alarm flag and
// input names, so these come from the last accepted file, while the duration is the longest seen.
// With lengths 60000, 0 and 58000 the middle file is passed over, the start is the third file's
// and the duration is 60000.
bool CRecSearch::FillGroupInfo(ZIDERO_FILE_GROUP* group) {
    bool taken = false;
    const uint32_t count = std::min<uint32_t>(group->count, kChannels);
    for (uint32_t i = 0; i < count; ++i) {
        const char* path = group->paths[i];
        std::unique_ptr<CRecFile> reader;
        try {
            int result = 1;
            // Opened without keys and with the key check off, so a protected file is not refused
            // for lack of a key and can still report its times.
            reader.reset(OpenRecFile(path, group->channel[i], nullptr, 0, 0, &result));
        } catch (...) {
            continue;  // a reader that cannot be built counts as a file that does not open
        }
        if (!reader) continue;
        ZIDERO_FILE_INFO info{};
        reader->GetFileInfo(&info);
        // A file of length 0 gives way to a later file of the group.
        if (count < 2 || i == count - 1 || info.durationMs != 0) {
            reader->GetIOName(&group->ioNames);
            // Year 0 means the file gave no start time; the time in its name is used instead.
            if (info.start.wYear != 0) {
                group->start = info.start;
            } else {
                SYSTEMTIME fromName{};
                GetFileTime(path, &fromName);
                group->start = fromName;
            }
            group->durationMs = std::max(group->durationMs, info.durationMs);
            group->alarmFlag = IsAlarmFile(path) ? 1 : 0;
            taken = true;
        }
        reader->CloseFile();
    }
    return taken;
}

bool CRecSearch::SameClockTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

bool CRecSearch::WithinTolerance(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return std::abs(SystemTimeDiffSeconds(a, b)) < kToleranceSeconds;
}

void CRecSearch::MatchGroupFilesBy(const std::vector<ZIDERO_FILE_RECORD>& records, std::vector<bool>& taken,
                                   std::vector<ZIDERO_FILE_RECORD>& candidates, size_t limit, TimeMatch same,
                                   TimeMatch near) {
    // A copy, not a reference: the push_back below may reallocate `candidates` and would leave a
    // reference dangling.
    const SYSTEMTIME seed = candidates.front().time;
    const auto pass = [&](TimeMatch matches) {
        for (size_t i = 0; i < records.size() && candidates.size() < limit; ++i) {
            // Times are compared with the seed, not with the record that joined last, so groups do
            // not chain: with a seed at 10:00:00, a file at 10:00:03 joins but one at 10:00:06 is
            // left to seed another group.
            if (taken[i] || !matches(records[i].time, seed) || HasChannel(candidates, records[i].channel))
                continue;
            taken[i] = true;
            candidates.push_back(records[i]);
        }
    };
    pass(same);
    // The count includes the seed. Three files of the same second let the looser pass run; four
    // skip it, and near files then stay free for a later group.
    if (candidates.size() < kToleranceBelow) pass(near);
}

void CRecSearch::MatchGroupFiles(const std::vector<ZIDERO_FILE_RECORD>& records, std::vector<bool>& taken,
                                 std::vector<ZIDERO_FILE_RECORD>& candidates, size_t limit) {
    MatchGroupFilesBy(records, taken, candidates, limit, SameClockTime, WithinTolerance);
}

void CRecSearch::CollectGroupFiles(const std::vector<ZIDERO_FILE_RECORD>& candidates, ZIDERO_FILE_GROUP* group) {
    // The outer loop runs over channels, which sorts the result: candidates of channels 3, 0 and 1
    // come out as 0, 1, 3. Entries are appended at `count`, so the group must arrive with a count
    // of 0.
    for (int channel = 0; channel < kChannels; ++channel) {
        for (const ZIDERO_FILE_RECORD& candidate : candidates) {
            if (candidate.channel != channel) continue;
            memcpy(group->paths[group->count], candidate.path, sizeof candidate.path);
            group->channel[group->count] = channel;
            ++group->count;
            break;
        }
    }
}

void CRecSearch::ReportGroups(const std::vector<ZIDERO_FILE_RECORD>& records, const GroupMatcher& match,
                              const GroupFiller& fill, void* user, ZIDERO_GROUP_CALLBACK callback) {
    std::vector<bool> taken(records.size(), false);
    for (size_t seed = 0; seed < records.size(); ++seed) {
        if (taken[seed]) continue;
        // Marked before matching, so the seed cannot be joined to its own group or seed a second
        // one.
        taken[seed] = true;
        std::vector<ZIDERO_FILE_RECORD> candidates{records[seed]};
        match(records, taken, candidates);
        ZIDERO_FILE_GROUP group{};
        // A provisional start from the file name; a filler that finds a better one replaces it,
        // and one that does not leaves this in place.
        group.start = records[seed].time;
        CollectGroupFiles(candidates, &group);
        // The filler runs even without a callback. When it declines, the group is dropped but its
        // records stay taken, so they are not tried again in another group.
        if (fill(&group) && callback) callback(&group, user);
    }
}

int CRecSearch::SearchFileByTime(const char* folder, const char* pattern, void* user,
                                 ZIDERO_GROUP_CALLBACK callback, size_t limit) {
    std::vector<ZIDERO_FILE_RECORD> records;
    // The whole listing is made before any grouping, so files that appear during the callbacks are
    // not picked up.
    ListFiles(folder, pattern, records);
    // The lambdas capture `this` and the limit, which is sound because ReportGroups calls them
    // before it returns and does not store them.
    ReportGroups(
        records,
        [limit](const std::vector<ZIDERO_FILE_RECORD>& all, std::vector<bool>& taken,
                std::vector<ZIDERO_FILE_RECORD>& candidates) { MatchGroupFiles(all, taken, candidates, limit); },
        [this](ZIDERO_FILE_GROUP* group) { return FillGroupInfo(group); }, user, callback);
    return 0;
}
