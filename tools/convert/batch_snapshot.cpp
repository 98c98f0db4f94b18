/*
 * Reduces the list rows of one group to a conversion task. A row's number splits into the group's
 * key and a file position; checked rows add their paths and channels, while sound, format and
 * range come from the group's first row, checked or not. The helpers read the cell texts.
 */
#include "tools/convert/batch_snapshot.h"

#include <cstdio>
#include <cstring>

#include "tools/convert/conversion_range_end.h"
#include "tools/convert/convert_output_name.h"

namespace {

constexpr int kDayMs = 24 * 3600 * 1000;

}  // namespace

int SoundChannelOf(const std::string& soundText) {
    size_t digits = soundText.size();
    while (digits > 0 && soundText[digits - 1] >= '0' && soundText[digits - 1] <= '9') --digits;
    // Seven or more digits count as no number, which keeps std::stoi within int. "CH 12" gives 11.
    if (digits == soundText.size() || soundText.size() - digits > 6) return 0;
    const int number = std::stoi(soundText.substr(digits));
    return number - 1 < 0 ? 0 : number - 1;
}

int RangeOffsetMs(const SYSTEMTIME& recordingStart, const std::string& timeText) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    char rest = 0;
    // The trailing %c catches text after the seconds, so exactly three conversions means that
    // nothing follows them.
    if (std::sscanf(timeText.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &rest) != 3 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return -1;
    const int at = ((hour * 60 + minute) * 60 + second) * 1000;
    const int start = ((recordingStart.wHour * 60 + recordingStart.wMinute) * 60 + recordingStart.wSecond) * 1000;
    // The remainder of a negative difference is negative, hence the added day: a start at 23:59:00
    // and a time of 00:01:00 give -86280000 + 86400000 = 120000.
    return ((at - start) % kDayMs + kDayMs) % kDayMs;
}

BatchGroup BuildBatchGroup(int key, const ZIDERO_FILE_GROUP& entry, const std::vector<BatchRow>& rows,
                           const std::string& outputFolder, std::set<std::string>& given) {
    BatchGroup group;
    group.key = key;
    const BatchRow* first = nullptr;
    for (const BatchRow& row : rows) {
        if (row.itemData / 1000 != key) continue;
        if (first == nullptr) first = &row;
        const int position = row.itemData % 1000;
        if (!row.checked || position < 0 || position >= static_cast<int>(entry.count) || position >= 16) continue;
        group.task.paths.emplace_back(entry.paths[position], strnlen(entry.paths[position], sizeof entry.paths[position]));
        group.task.channels.push_back(entry.channel[position]);
    }
    group.hasCheckedRow = !group.task.paths.empty();
    if (first == nullptr || !group.hasCheckedRow) return group;
    group.task.soundChannel = SoundChannelOf(first->soundText);
    const int start = RangeOffsetMs(entry.start, first->startText);
    const int end = RangeOffsetMs(entry.start, first->endText);
    // An unreadable start counts as 0. An end that is unreadable or before the start is raised to
    // the start before it is compared with the recording's shown end.
    group.task.startMs = start < 0 ? 0 : start;
    group.task.endMs = EngineRangeEndMs(end < group.task.startMs ? group.task.startMs : end, entry.durationMs);
    // Named after the group's first file, even when that file's row is unchecked.
    const std::string base =
        ConversionBaseName(std::string(entry.paths[0], strnlen(entry.paths[0], sizeof entry.paths[0])));
    const auto output = UniqueOutputPath(outputFolder, base, first->formatText == "MP4" ? ".mp4" : ".avi", given);
    group.task.output = output.value_or("");
    return group;
}
