// The texts of the rows of the file list: what a found recording group
// reads as (date, start, end, length, description) and the hidden relation
// and status cells that key the row to its entry and give it its colour.
// Pure: the language texts come in once per fill, so any thread may format.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/search/record_file_entry.h"
#include "media_source/zidero.h"
#include "workspace/base/found_slot_row.h"

// The language texts a row is made of, read once per fill.
struct FileListTexts {
    QString alarmRecording;   // 10160
    QString normalRecording;  // 10161
    QString channels;         // 20118
    QString playedLabel;      // 11181
    QString playedValue;      // 64004
    QString alarmStatus;      // the display name of type 1001
    QString normalStatus;     // "normal"

    // The texts of the current language.
    static FileListTexts Current();
    bool operator==(const FileListTexts&) const = default;
};

// Cells in column order: date, start, end, length, description, relation
// (the entry's index), status. They point into the formatter and hold until
// its next Format call, so a fill copies each text once, into the list.
using FileListCells = std::array<const QString*, 7>;

enum FileListColumn : int {
    kFileListDate = 0,
    kFileListStart = 1,
    kFileListEnd = 2,
    kFileListLength = 3,
    kFileListDescription = 4,
    kFileListRelation = 5,
    kFileListStatus = 6,
};

// Texts by key, with the latest one asked for at hand.
template <typename Key>
struct FileListTextCache {
    std::unordered_map<Key, QString> texts;
    Key lastKey{};
    const QString* last = nullptr;
};

// Formats rows. A text that repeats (a time of day, a date, a length, a
// description, an index of an earlier fill) is made once and shared by every
// row showing it, so 100,000 rows hold few copies of them and a refill makes
// few new ones.
class FileListRowFormatter {
public:
    explicit FileListRowFormatter(FileListTexts texts);

    const FileListTexts& Texts() const { return texts_; }

    // The end is start plus the whole seconds of the duration, counted on the
    // wall clock with no zone applied; the length's minutes run past 59
    // (75:00).
    FileListCells Format(const FoundSlotRow& row, int index);
    FileListCells Format(const RecordFileEntry& entry, int index) { return Format(FoundSlotRow::Of(entry), index); }

private:
    // A time with a field out of its range goes to `odd`.
    const QString& TimeOfDay(const SYSTEMTIME& time, QString& odd);
    const QString& TimeOfDay(uint32_t secondOfDay);
    // The time of day `seconds` after `start`.
    const QString& End(const SYSTEMTIME& start, uint32_t seconds);
    const QString& Date(const SYSTEMTIME& time);
    const QString& Length(uint32_t seconds);
    const QString& Description(bool alarmFile, uint32_t channels, bool played);
    const QString& Relation(int index);

    FileListTexts texts_;
    const QString empty_;
    QString oddStart_;
    QString oddEnd_;
    std::vector<QString> timesOfDay_;  // by second of the day
    FileListTextCache<uint64_t> dates_;
    FileListTextCache<uint32_t> lengths_;
    FileListTextCache<uint64_t> descriptions_;
    std::vector<QString> relations_;  // by index
};
