/*
 * Checks a file or folder with the playback engine and, when the check answers 0, runs the
 * engine's searches to fill an OpenResult. The searches report through callbacks whose user
 * pointer is that result; groups and events are inserted in time order, days appended as they
 * come. The check has to come first: it is handed openParam and ioNameTable, which the searches
 * and the event rows then use. The stop event is looked at between engine calls, and an open that
 * ends early leaves searched false.
 */
#include "workspace/open/open_steps.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include "app/search/record_copy.h"
#include "app/search/record_order.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/time_helpers.h"

namespace {

constexpr size_t kPathField = 260;

// Without a stop event the steps run to their end.
bool Stopped(const core::Event* stop) {
    return stop != nullptr && stop->IsSet();
}

void OnDayFound(const ZIDERO_DAY_INFO* day, void* user) {
    static_cast<OpenResult*>(user)->days.push_back(*day);
}

void OnGroupFound(const ZIDERO_FILE_GROUP* group, void* user) {
    AddFoundGroup(*static_cast<OpenResult*>(user), *group);
}

void OnEventFound(const ZIDERO_EVENT_INFO* event, void* user) {
    AddEvent(*static_cast<OpenResult*>(user), *event);
}

void SearchGroupsAndEvents(const char* folder, OpenResult& result) {
    AVPLAY_SearchFile(folder, &result.openParam, &result, OnGroupFound);
    AVPLAY_SearchEvent(folder, &result.openParam, &result, OnEventFound);
}

// A day path from the engine's record, which may lack its terminator.
std::string DayPath(const ZIDERO_DAY_INFO& day) {
    return std::string(day.path, strnlen(day.path, sizeof day.path));
}

}  // namespace

bool ToPathField(const QString& path, std::string& field) {
    field = path.toStdString();
    // One byte is kept for the terminator: 259 bytes pass, 260 do not.
    if (field.size() < kPathField) return true;
    CLog::Write(CLog::GetInstance(), 1, "a path of %zu bytes does not fit its field and is not opened", field.size());
    field.clear();
    return false;
}

QString FolderOfPath(const QString& path) {
    // A missing separator gives -1, so the maximum is the later of the two kinds. For
    // "/rec/day1/a" it is 9, and the left 10 characters, "/rec/day1/", are returned.
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return separator < 0 ? QString() : path.left(separator + 1);
}

bool OpensAsFolder(const QString& path) {
    return QFileInfo(path).isDir();
}

bool CheckRecordFileName(const QString& path) {
    std::string field;
    if (path.isEmpty() || !ToPathField(path, field)) return false;
    PlayOpenParam param{};
    return AVPLAY_CheckFileName(field.c_str(), &param) == 0;
}

size_t AddFileEntry(std::vector<RecordFileEntry>& files, const ZIDERO_FILE_GROUP& group) {
    RecordFileEntry entry{};
    CopyFileGroup(entry, group);
    entry.state = 0;
    return InsertByStartTime(files, entry);
}

void AddFoundGroup(OpenResult& result, const ZIDERO_FILE_GROUP& group) {
    // The row goes in at the index the entry got, which keeps allFiles and allFileRows parallel.
    const size_t index = AddFileEntry(result.allFiles, group);
    // Made while the entry is hot.
    result.allFileRows.insert(result.allFileRows.begin() + ptrdiff_t(index), FoundSlotRow::Of(result.allFiles[index]));
}

void AddEvent(OpenResult& result, const ZIDERO_EVENT_INFO& event) {
    // The upper bound puts an event behind those of equal time, so they stay in arrival order: a
    // second 10:00 event lands between the first one and 10:05.
    const auto later = std::upper_bound(result.events.begin(), result.events.end(), event,
                                        [](const ZIDERO_EVENT_INFO& value, const ZIDERO_EVENT_INFO& element) {
                                            return CompareSystemTimes(value.time, element.time) < 0;
                                        });
    result.events.insert(later, event);
    AddEventRow(result.eventRows, event, result.ioNameTable);
}

void OpenRecordFolder(const QString& folder, int flag, OpenResult& result, const core::Event* stop) {
    if (folder.isEmpty()) return;
    QString withSeparator = folder;
    // The separator is added before the length test, so a folder of 259 bytes without one grows to
    // 260 and is refused.
    if (!withSeparator.endsWith(QLatin1Char('/')) && !withSeparator.endsWith(QLatin1Char('\\')))
        withSeparator += QLatin1Char('/');
    std::string path;
    if (!ToPathField(withSeparator, path)) return;

    result.checkStatus = AVPLAY_CheckFolder(path.c_str(), nullptr, 0, 0, &result.openParam, &result.terminalInfo,
                                            &result.ioNameTable);
    if (result.checkStatus != 0 || Stopped(stop)) return;
    // With flag 0 the days are not searched again; those from the seed stay, and a search here
    // would append to them.
    if (flag == 1) AVPLAY_SearchDay(path.c_str(), &result.openParam, &result, OnDayFound);
    if (Stopped(stop)) return;
    SearchGroupsAndEvents(path.c_str(), result);
    if (result.allFiles.empty() && flag == 1) {
        // Reached when the folder itself gave no group. The loop walks a copy of the days, so it
        // does not depend on the result that the search callbacks write to.
        for (const ZIDERO_DAY_INFO& day : std::vector<ZIDERO_DAY_INFO>(result.days)) {
            if (Stopped(stop)) return;
            SearchGroupsAndEvents(DayPath(day).c_str(), result);
        }
    }
    // A stop set during the last search does not prevent this; OpenWorker::Run looks at the event
    // again before it posts.
    result.searched = true;
}

void OpenRecordFile(const QString& path, OpenResult& result, const PasswordPrompt& prompt,
                    const core::Event* stop) {
    std::string file;
    std::string folder;
    // Both conversions come before the engine is called, so a refused path leaves the check status
    // as the seed had it.
    if (path.isEmpty() || !ToPathField(path, file) || !ToPathField(FolderOfPath(path), folder)) return;

    result.checkStatus = OpenWithPasswordRetry(
        [&](const ZIDERO_KEY* keys, int count) {
            return AVPLAY_CheckFile(file.c_str(), keys, count, 1, &result.openParam, &result.terminalInfo,
                                    &result.ioNameTable);
        },
        prompt);
    if (result.checkStatus != 0 || Stopped(stop)) return;
    // The groups are searched from the file, the events from its whole folder.
    AVPLAY_SearchMatchFile(file.c_str(), &result.openParam, &result, OnGroupFound);
    if (Stopped(stop)) return;
    AVPLAY_SearchEvent(folder.c_str(), &result.openParam, &result, OnEventFound);
    result.searched = true;
}
