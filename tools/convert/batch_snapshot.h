// Turns one group of the batch list, as the window thread reads it, into the
// task the scheduler hands out: the checked rows' paths and channels, the
// sound channel, the range and a unique output name. Qt-free.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "media_source/zidero.h"
#include "tools/convert/convert_scheduler.h"

// One list row of the group, from its first row on, in list order.
struct BatchRow {
    int itemData = 0;        // key x 1000 + position
    bool checked = false;
    std::string startText;   // column 5, "hh:mm:ss"
    std::string endText;     // column 6
    std::string soundText;   // column 7 of the first row, e.g. "CH 12"
    std::string formatText;  // column 9 of the first row, "MP4" or "AVI"
};

// The sound channel of a sound cell: the whole number at its end minus one,
// 0 when that is negative or there is none.
int SoundChannelOf(const std::string& soundText);

// Milliseconds from the recording's start to a "hh:mm:ss" time of day, taken
// modulo one day so that a range crossing midnight stays positive; -1 when
// the text is not a time.
int RangeOffsetMs(const SYSTEMTIME& recordingStart, const std::string& timeText);

// The group's task. Its range comes from the first row's time cells; an end
// cell at the recording's shown end gives the recording's exact end (see
// EngineRangeEndMs). A group without a checked row gets hasCheckedRow false;
// an output that would pass 259 bytes is left empty, which fails the group
// when it is handed out. `given` collects the batch's output names.
BatchGroup BuildBatchGroup(int key, const ZIDERO_FILE_GROUP& entry, const std::vector<BatchRow>& rows,
                           const std::string& outputFolder, std::set<std::string>& given);
