/*
 * Creates the log page if a run-time cast finds a message receiver in the parent, and otherwise
 * defers to the base class.
 */
#include "tools/tools_file_panel_views.h"

#include "tools/dlg_panel_log.h"

QWidget* ToolsFilePanelViews::CreateLogPage(QWidget* parent) {
    auto* mainWindow = dynamic_cast<MessageReceiver*>(parent);
    if (!mainWindow) return FilePanelViews::CreateLogPage(parent);
    auto* page = new CDlgPanelLog(*mainWindow, parent);
    page->hide();
    return page;
}
