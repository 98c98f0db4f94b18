/*
 * Forwards calls made through the seam interfaces to the panel or page currently set. With none
 * set, queries fall back to the base class or an empty value and commands do nothing. The
 * thumbnail walk goes through a pointer of its own, because it runs on a worker thread while the
 * other thumbnail calls belong to the GUI thread.
 */
#include "tools/files/file_panel_page_seams.h"

#include "tools/files/dlg_file_type.h"
#include "tools/files/dlg_search_file.h"
#include "workspace/window/lumbra_dlg.h"

void PanelFilePageSeam::SetPage(CDlgPanelFile* panel, CLumbraDlg* mainWindow) {
    panel_ = panel;
    mainWindow_ = mainWindow;
    // The panel must not be null here, unlike in the methods below, which test it first.
    channelsTarget_ = panel->Target();
}

MessageTarget PanelFilePageSeam::FilePageTarget() {
    return panel_ ? panel_->Target() : MessageTarget{};
}

void PanelFilePageSeam::RunFindFileDialog(const SYSTEMTIME& start, const SYSTEMTIME& end, const QString* ioNames,
                                          int* ioChecks, int count) {
    ::RunFindFileDialog(mainWindow_.data(), start, end, ioNames, ioChecks, count);
}

QString PanelCriteriaSeam::GetFolderPath() {
    return panel_ ? panel_->GetFolderPath() : CriteriaSeam::GetFolderPath();
}

void PanelCriteriaSeam::EnableSearch(bool on) {
    if (panel_) panel_->EnableSearch(on);
}

bool PanelCriteriaSeam::GetTimeRange(SYSTEMTIME& start, SYSTEMTIME& end) {
    // The base class decides both the times and the result when there is no panel; with one, the
    // answer is always true.
    if (!panel_) return CriteriaSeam::GetTimeRange(start, end);
    panel_->Criteria().GetTimeRange(start, end);
    return true;
}

std::vector<AlarmTypeCode> PanelCriteriaSeam::GetCheckedAlarmTypes() {
    return panel_ ? panel_->Criteria().GetCheckedAlarmTypes() : CriteriaSeam::GetCheckedAlarmTypes();
}

void PanelCriteriaSeam::SetAlarmTypeList(const EventRowMap& rows) {
    if (panel_) panel_->Criteria().SetAlarmTypeList(rows);
}

void PanelCriteriaSeam::OnDeviceChange(WPARAM event, const DeviceNotice& notice) {
    if (panel_) panel_->Criteria().OnDeviceChange(event, notice);
}

void PanelFileListSeam::SetFileList(PublishedSlots found) {
    if (page_) page_->SetFileList(std::move(found));
}

void PanelFileListSeam::ClearList() {
    if (page_) page_->ClearList();
}

void PanelFileListSeam::OnFileOpened(int index) {
    if (page_) page_->OnFileOpened(index);
}

void PanelThumbnailSeam::SetPage(CDlgPreview* page) {
    page_ = page;
    walkPage_ = page;
    // The handler captures the seam itself and has no receiver to end the connection, so the seam
    // must outlive the page.
    QObject::connect(page, &QObject::destroyed, [this] { walkPage_ = nullptr; });
}

void PanelThumbnailSeam::SetPreviewFileList(FoundSlotList list) {
    if (page_) page_->SetPreviewFileList(std::move(list));
}

void PanelThumbnailSeam::ResetCells() {
    if (page_) page_->ResetCells();
}

void PanelThumbnailSeam::EnablePageButtons(bool on) {
    if (page_) page_->EnablePageButtons(on);
}

void PanelThumbnailSeam::WaitForWorker() {
    if (page_) page_->WaitForWorker();
}

std::vector<std::string> PanelThumbnailSeam::GrabPreviewsWorker(CThreadBase& worker) {
    // Loaded once, so the test and the call use the same pointer even if the GUI thread clears
    // walkPage_ in between.
    CDlgPreview* page = walkPage_.load();
    return page ? page->GrabPreviewsWorker(worker) : std::vector<std::string>{};
}
