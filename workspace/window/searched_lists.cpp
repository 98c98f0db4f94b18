/*
 * Passes one open's results on to the telemetry views.
 */
#include "workspace/window/searched_lists.h"

void HandSearchedLists(TelemetryViews& views, const OpenResult& found, const std::vector<RecordFileEntry>& shownFiles) {
    views.SetRecordDays(found.days, found.allFiles);
    views.SetEvents(found.events);
    views.SetIONames(found.ioNameTable);
    // The channel count comes from the first found file, else the first shown one; with both lists
    // empty none is sent.
    if (!found.allFiles.empty())
        views.SetChannelCount(static_cast<int>(found.allFiles.front().group.count));
    else if (!shownFiles.empty())
        views.SetChannelCount(static_cast<int>(shownFiles.front().group.count));
}
