#include "tools/files/player_file_panel_views.h"

#include "tools/files/dlg_file_type.h"
#include "tools/log/dlg_panel_log.h"
#include "tools/files/dlg_search_file.h"
#include "views/wnd_calendar.h"
#include "workspace/window/lumbra_dlg.h"

PlayerFilePanelViews::PlayerFilePanelViews() = default;
PlayerFilePanelViews::~PlayerFilePanelViews() = default;

QWidget* PlayerFilePanelViews::CreateFilePage(QWidget* parent, const FilePageLink& link) {
    mainWindow_ = dynamic_cast<CLumbraDlg*>(parent);
    panel_ = new CDlgPanelFile(tools_, link, parent);
    fileList_ = &panel_->Criteria().FileList();
    channels_ = &panel_->Channels();
    previews_ = &panel_->Previews();
    channelsTarget_ = panel_->Target();
    walkPage_ = previews_;
    QObject::connect(previews_, &QObject::destroyed, [this] { walkPage_ = nullptr; });
    return panel_;
}

QWidget* PlayerFilePanelViews::CreateLogPage(QWidget* parent) {
    auto* mainWindow = dynamic_cast<MessageReceiver*>(parent);
    if (!mainWindow) return FilePanelViews::CreateLogPage(parent);
    auto* page = new CDlgPanelLog(*mainWindow, parent);
    page->hide();
    return page;
}

QString PlayerFilePanelViews::GetFolderPath() {
    return panel_ ? panel_->GetFolderPath() : FilePanelViews::GetFolderPath();
}

void PlayerFilePanelViews::EnableSearch(bool on) {
    if (panel_) panel_->EnableSearch(on);
}

bool PlayerFilePanelViews::GetTimeRange(SYSTEMTIME& start, SYSTEMTIME& end) {
    if (!panel_) return FilePanelViews::GetTimeRange(start, end);
    panel_->Criteria().GetTimeRange(start, end);
    return true;
}

std::vector<AlarmTypeCode> PlayerFilePanelViews::GetCheckedAlarmTypes() {
    return panel_ ? panel_->Criteria().GetCheckedAlarmTypes() : FilePanelViews::GetCheckedAlarmTypes();
}

void PlayerFilePanelViews::SetAlarmTypeList(const EventRowMap& rows) {
    if (panel_) panel_->Criteria().SetAlarmTypeList(rows);
}

void PlayerFilePanelViews::OnDeviceChange(WPARAM event, const DeviceNotice& notice) {
    if (panel_) panel_->Criteria().OnDeviceChange(event, notice);
}

MessageTarget PlayerFilePanelViews::FilePageTarget() {
    return panel_ ? panel_->Target() : MessageTarget{};
}

CWndCalendar* PlayerFilePanelViews::RecordDaysCalendar() const {
    return panel_ ? &panel_->Criteria().Calendar() : nullptr;
}

CWndCalendar* PlayerFilePanelViews::SelectionCalendar() const {
    return panel_ ? &panel_->Calendar() : nullptr;
}

void PlayerFilePanelViews::RunFindFileDialog(const SYSTEMTIME& start, const SYSTEMTIME& end,
                                             const QString* ioNames, int* ioChecks, int count) {
    ::RunFindFileDialog(mainWindow_.data(), start, end, ioNames, ioChecks, count);
}

void PlayerFilePanelViews::SetFileList(FoundSlotList list, const std::vector<FoundSlotRow>& rows) {
    if (fileList_) fileList_->SetFileList(std::move(list), rows);
}

void PlayerFilePanelViews::ClearList() {
    if (fileList_) fileList_->ClearList();
}

void PlayerFilePanelViews::OnFileOpened(int index) {
    if (fileList_) fileList_->OnFileOpened(index);
}

void PlayerFilePanelViews::SetPreviewFileList(FoundSlotList list) {
    if (previews_) previews_->SetPreviewFileList(std::move(list));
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

std::vector<std::string> PlayerFilePanelViews::GrabPreviewsWorker(CThreadBase& worker) {
    CDlgPreview* page = walkPage_.load();
    return page ? page->GrabPreviewsWorker(worker) : std::vector<std::string>{};
}

MessageTarget PlayerFilePanelViews::ChannelsTarget() {
    return channelsTarget_;
}
