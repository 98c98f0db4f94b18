/*
 * Builds the main window's file panel and log page, making the panel first because the inner pages
 * are taken from it and each seam is then given its page.
 */
#include "tools/files/player_file_panel_views.h"

#include "tools/files/dlg_file_type.h"
#include "tools/log/dlg_panel_log.h"
#include "views/wnd_calendar.h"
#include "workspace/window/lumbra_dlg.h"

PlayerFilePanelViews::PlayerFilePanelViews() = default;
PlayerFilePanelViews::~PlayerFilePanelViews() = default;

QWidget* PlayerFilePanelViews::CreateFilePage(QWidget* parent, const FilePageLink& link) {
    panel_ = new CDlgPanelFile(tools_, link, parent);
    fileListPage_ = &panel_->Criteria().FileList();
    channels_ = &panel_->Channels();
    previews_ = &panel_->Previews();
    filePage_.SetPage(panel_, dynamic_cast<CLumbraDlg*>(parent));
    criteria_.SetPage(panel_);
    fileList_.SetPage(fileListPage_);
    thumbnails_.SetPage(previews_);
    return panel_;
}

QWidget* PlayerFilePanelViews::CreateLogPage(QWidget* parent) {
    // A cross-cast: it succeeds only when the parent's class derives from both QWidget and
    // MessageReceiver, and a null parent fails it too.
    auto* mainWindow = dynamic_cast<MessageReceiver*>(parent);
    if (!mainWindow) return FilePanelViews::CreateLogPage(parent);
    auto* page = new CDlgPanelLog(*mainWindow, parent);
    page->hide();
    return page;
}

CWndCalendar* PlayerFilePanelViews::RecordDaysCalendar() const {
    // The guarded pointer turns null with the panel, so callers must test the result.
    return panel_ ? &panel_->Criteria().Calendar() : nullptr;
}

CWndCalendar* PlayerFilePanelViews::SelectionCalendar() const {
    return panel_ ? &panel_->Calendar() : nullptr;
}
