// The file list's hook to the batch-conversion dialog, connected by the
// program. Empty, the convert and combine commands do nothing.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "app/search/record_file_entry.h"
#include "media_source/zidero.h"

struct FileListTools {
    // Selected groups in displayed order, each keyed by its index in the main
    // window's list; `combine` asks for one file per channel of them all.
    using KeyedEntries = std::vector<std::pair<int, RecordFileEntry>>;
    std::function<void(bool combine, KeyedEntries entries)> showMultiConvert;
};
