// The texts of one row of the file list: what a found recording group reads
// as (date, start, end, length, description) and the hidden relation and
// status cells that key the row to its entry and give it its colour. Pure:
// the language texts come in once per fill, so any thread may format.
#pragma once

#include <QString>

#include <array>

#include "plugins/common/zidero.h"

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
};

// Cells in column order: date, start, end, length, description, relation
// (the entry's index), status.
using FileListRow = std::array<QString, 7>;

enum FileListColumn : int {
    kFileListDate = 0,
    kFileListStart = 1,
    kFileListEnd = 2,
    kFileListLength = 3,
    kFileListDescription = 4,
    kFileListRelation = 5,
    kFileListStatus = 6,
};

// The end is start plus the whole seconds of the duration, counted on the
// wall clock with no zone applied; the length's minutes run past 59 (75:00).
FileListRow FormatFileListRow(const RecordFileEntry& entry, int index, const FileListTexts& texts);
