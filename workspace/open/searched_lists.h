// What the main window hands the telemetry views when an open's searches
// are in (WM_PLAYER_SEARCHED): the days and files to the calendar, the events
// to the template curve, the input names to the input lanes and the channel
// count to the channel lanes. GUI thread.
#pragma once

#include <vector>

#include "app/search/record_file_entry.h"
#include "workspace/open/open_result.h"
#include "workspace/base/workspace_views.h"

// The channel count is that of the first found entry, or else of the first
// shown one; with neither the lanes keep theirs.
void HandSearchedLists(TelemetryViews& views, const OpenResult& found, const std::vector<RecordFileEntry>& shownFiles);
