// What the program knows of the names recorders give their record files: the
// file name of a record path, whether it holds an alarm recording, and the
// record files of a folder. Stateless; any thread.
#pragma once

#include <QString>

#include <string>
#include <vector>

class CGPSTool {
public:
    // One record file of a folder: its UTF-8 path (at most 259 bytes) and a
    // channel number, which the listing leaves 0.
    struct RecordFolderItem {
        std::string path;
        int channel = 0;
    };

    CGPSTool() = delete;

    // The file name inside `path` (after its last '/', or else its last '\')
    // when it is 26 or 27 characters long with '-' at index 9; else null.
    // The pointer lives as long as the path.
    static const char* MatchRecordFileName(const char* path);
    // A record name whose kind letter (index 18) is not 'N'.
    static bool IsAlarmRecordFile(const char* path);
    // Appends the files of `folder` (ending in a separator) whose names fit
    // "H********-************.***" and end in ".avi" or ".264" (any case),
    // in name order; with `alarmOnly`, only alarm recordings. Paths longer
    // than 259 bytes are skipped; an unreadable folder adds nothing.
    static void ScanRecordFolder(const QString& folder, std::vector<RecordFolderItem>& items, bool alarmOnly);
};
