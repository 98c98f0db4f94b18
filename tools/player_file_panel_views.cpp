#include "tools/player_file_panel_views.h"

#include "tools/dlg_file_list.h"
#include "tools/dlg_panel_log.h"
#include "tools/plain_file_page.h"

PlayerFilePanelViews::PlayerFilePanelViews() = default;
PlayerFilePanelViews::~PlayerFilePanelViews() = default;

QWidget* PlayerFilePanelViews::CreateFilePage(QWidget* parent, const FilePageLink& link) {
    fileList_ = new CDlgFileList(tools_, link.mainWindow, link.listLock);
    return new PlainFilePage(fileList_, new QWidget, new QWidget, parent);
}

QWidget* PlayerFilePanelViews::CreateLogPage(QWidget* parent) {
    auto* mainWindow = dynamic_cast<MessageReceiver*>(parent);
    if (!mainWindow) return FilePanelViews::CreateLogPage(parent);
    auto* page = new CDlgPanelLog(*mainWindow, parent);
    page->hide();
    return page;
}

void PlayerFilePanelViews::SetFileList(const std::vector<RecordFileEntry>& list) {
    if (fileList_) fileList_->SetFileList(&list);
}

void PlayerFilePanelViews::ClearList() {
    if (fileList_) fileList_->ClearList();
}

void PlayerFilePanelViews::OnFileOpened(int index) {
    if (fileList_) fileList_->OnFileOpened(index);
}
