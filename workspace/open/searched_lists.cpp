/*
 * Passes the findings of one open on to the telemetry views.
 */
#include "workspace/open/searched_lists.h"

void HandSearchedLists(TelemetryViews& views, const OpenResult& found, const std::vector<RecordFileEntry>& shownFiles) {
    views.Calendar().SetRecordDays(found.days, found.allFiles);
    views.TemplateCurve().SetEvents(found.events);
    views.InputCurve().SetIONames(found.ioNameTable);
    // Only the channel count has a fallback: nothing found while the first shown entry has 8
    // channels gives 8.
    if (!found.allFiles.empty())
        views.Lanes().SetChannelCount(static_cast<int>(found.allFiles.front().group.count));
    else if (!shownFiles.empty())
        views.Lanes().SetChannelCount(static_cast<int>(shownFiles.front().group.count));
}
