// The program's record of one found time slot, as the folder search, the main
// window's lists, the file panel and the conversions keep it. Only the program
// uses it; the modules never see it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media_source/zidero.h"

// The engine's group, then the slot's thumbnail path and whether it was played.
struct RecordFileEntry {
    ZIDERO_FILE_GROUP group;
    char name[260];  // cleared when the entry is made
    int32_t state;   // 0 new, 1 played
};

static_assert(sizeof(RecordFileEntry) == 4860);
static_assert(offsetof(RecordFileEntry, name) == 4596);
static_assert(offsetof(RecordFileEntry, state) == 4856);
