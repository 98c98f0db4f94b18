/*
 * Creates the file and log pages for the main window and passes its calls on to them.
 * CreateFilePage sets the pointers; the forwarding methods test theirs first, so a call before
 * that or after a page is gone does nothing.
 */
#include "tools/player_file_panel_views.h"

#include "tools/dlg_panel_log.h"
#include "tools/dlg_search_file.h"
#include "tools/plain_file_page.h"
#include "workspace/lumbra_dlg.h"

PlayerFilePanelViews::PlayerFilePanelViews() = default;
PlayerFilePanelViews::~PlayerFilePanelViews() = default;

QWidget* PlayerFilePanelViews::CreateFilePage(QWidget* parent, const FilePageLink& link) {
    // Null when the parent is of another class; RunFindFileDialog then passes null on.
    mainWindow_ = dynamic_cast<CLumbraDlg*>(parent);
    fileList_ = new CDlgFileList(tools_, link.mainWindow, link.listLock);
    channels_ = new CDlgFileChannel(link.wall);
    // Kept as a member so that ChannelsTarget answers without touching the page.
    channelsTarget_ = channels_->ChannelsTarget();
    PreviewLinks previewLinks;
    previewLinks.mainWindow = link.mainWindow;
    previewLinks.mainReceiver = link.mainReceiver;
    previewLinks.listLock = link.listLock;
    previewLinks.openParam = link.openParam;
    previews_ = new CDlgPreview(std::move(previewLinks));
    walkPage_ = previews_;
    // The connection has no context object and captures this, so this object must outlive the
    // preview page.
    QObject::connect(previews_, &QObject::destroyed, [this] { walkPage_ = nullptr; });
    return new PlainFilePage(fileList_, channels_, previews_, parent);
}

QWidget* PlayerFilePanelViews::CreateLogPage(QWidget* parent) {
    auto* mainWindow = dynamic_cast<MessageReceiver*>(parent);
    if (!mainWindow) return FilePanelViews::CreateLogPage(parent);
    auto* page = new CDlgPanelLog(*mainWindow, parent);
    page->hide();
    return page;
}

// The method hides the free function of the same name, so the call needs its leading `::`.
void PlayerFilePanelViews::RunFindFileDialog(const SYSTEMTIME& start, const SYSTEMTIME& end,
                                             const QString* ioNames, int* ioChecks, int count) {
    ::RunFindFileDialog(mainWindow_.data(), start, end, ioNames, ioChecks, count);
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

void PlayerFilePanelViews::SetPreviewFileList(const std::vector<RecordFileEntry>* list) {
    if (previews_) previews_->SetPreviewFileList(list);
}

void PlayerFilePanelViews::ResetCells() {
    if (previews_) previews_->ResetCells();
}

void PlayerFilePanelViews::EnablePageButtons(bool on) {
    if (previews_) previews_->EnablePageButtons(on);
}

void PlayerFilePanelViews::WaitForWorker() {
    if (previews_) previews_->WaitForWorker();
}

void PlayerFilePanelViews::GrabPreviewsWorker(CThreadBase& worker) {
    // Loaded once, so the test and the call use the same pointer even if walkPage_ is cleared in
    // between.
    if (CDlgPreview* page = walkPage_.load()) page->GrabPreviewsWorker(worker);
}

MessageTarget PlayerFilePanelViews::ChannelsTarget() {
    return channelsTarget_;
}
