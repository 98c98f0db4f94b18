// The wall's report command: a report page filled from the wall's request and
// run window-modally over `parent`, destroyed when it closes.
#pragma once

#include "workspace/wall/video_wall_tools.h"

class CDlgGetPicture;
class QWidget;

// Copies everything the page shows out of the request, the pictures last.
void FillReportPage(CDlgGetPicture& page, const ReportRequest& request);

void RunReportPage(const ReportRequest& request, QWidget* parent);

// The wall's report command runs the page over `parent`.
void ConnectReportPage(VideoWallTools& tools, QWidget* parent);
