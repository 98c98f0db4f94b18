// Records of the media-source interface that the playback engine hands to the
// program unchanged, and the program's own record of one found time slot.
// Layouts are fixed: they cross the module boundary byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/win_types.h"

// Names of the recorder's inputs.
struct ZIDERO_IO_NAME {
    char names[16][20];  // at most 19 characters each; at most 8 filled
    uint32_t count;      // valid entries; below 1 shows no input names
    uint8_t reserved[20];
};

static_assert(sizeof(ZIDERO_IO_NAME) == 344);
static_assert(offsetof(ZIDERO_IO_NAME, count) == 320);
static_assert(offsetof(ZIDERO_IO_NAME, reserved) == 324);

// The channel files of one time slot, as the file-search callbacks deliver it.
struct ZIDERO_FILE_GROUP {
    char paths[16][260];  // filled from entry 0 upward in ascending channel order
    int32_t channel[16];  // channel number of each path entry
    uint32_t count;       // entries used (1 to 16)
    SYSTEMTIME start;
    uint32_t durationMs;  // longest file of the group
    uint32_t alarmFlag;   // 1 for an alarm recording
    ZIDERO_IO_NAME ioNames;
};

static_assert(sizeof(ZIDERO_FILE_GROUP) == 4596);
static_assert(offsetof(ZIDERO_FILE_GROUP, channel) == 4160);
static_assert(offsetof(ZIDERO_FILE_GROUP, count) == 4224);
static_assert(offsetof(ZIDERO_FILE_GROUP, start) == 4228);
static_assert(offsetof(ZIDERO_FILE_GROUP, durationMs) == 4244);
static_assert(offsetof(ZIDERO_FILE_GROUP, alarmFlag) == 4248);
static_assert(offsetof(ZIDERO_FILE_GROUP, ioNames) == 4252);

// The program's record of one found time slot: the engine's group, then the
// slot's thumbnail path and whether it was played.
struct RecordFileEntry {
    ZIDERO_FILE_GROUP group;
    char name[260];  // cleared when the entry is made
    int32_t state;   // 0 new, 1 played
};

static_assert(sizeof(RecordFileEntry) == 4860);
static_assert(offsetof(RecordFileEntry, name) == 4596);
static_assert(offsetof(RecordFileEntry, state) == 4856);
