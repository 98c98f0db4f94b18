// The tools library's side of the main window's file-panel seam: the pages
// of this library that the main window hosts. So far the log page; the
// other calls keep the workspace's defaults.
#pragma once

#include "workspace/workspace_views.h"

class ToolsFilePanelViews : public FilePanelViews {
public:
    // The log page, hidden, sending its play requests to `parent`, the main
    // window. A parent that receives no messages gets the default page.
    QWidget* CreateLogPage(QWidget* parent) override;
};
