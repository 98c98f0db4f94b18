// The tools library's side of the main window's file-panel seam: the file
// panel with its criteria, file list, channel and thumbnail pages, and the
// log page. The pages belong to the main window; this object keeps guarded
// pointers to them and the file list's hook, which the program connects.
// User-interface thread, except GrabPreviewsWorker and ChannelsTarget on
// the thumbnail worker, which the main window stops before its pages go.
#pragma once

#include <QPointer>

#include <atomic>

#include "app/search/record_file_entry.h"
#include "tools/files/dlg_file_channel.h"
#include "tools/files/dlg_file_list.h"
#include "tools/files/dlg_panel_file.h"
#include "tools/files/dlg_preview.h"
#include "tools/files/file_list_tools.h"
#include "workspace/base/workspace_views.h"

class CLumbraDlg;

class PlayerFilePanelViews : public FilePanelViews {
public:
    PlayerFilePanelViews();
    ~PlayerFilePanelViews() override;

    // The file panel, linked to the main window and the wall.
    QWidget* CreateFilePage(QWidget* parent, const FilePageLink& link) override;
    // The log page, hidden, sending its play requests to `parent`, the main
    // window. A parent that receives no messages gets the default page.
    QWidget* CreateLogPage(QWidget* parent) override;

    // The criteria, on the file panel; the defaults without one.
    QString GetFolderPath() override;
    void EnableSearch(bool on) override;
    bool GetTimeRange(SYSTEMTIME& start, SYSTEMTIME& end) override;
    std::vector<AlarmTypeCode> GetCheckedAlarmTypes() override;
    void SetAlarmTypeList(const EventRowMap& rows) override;
    void OnDeviceChange(WPARAM event, const DeviceNotice& notice) override;
    MessageTarget FilePageTarget() override;

    void SetFileList(FoundSlotList list, const std::vector<FoundSlotRow>& rows) override;
    void ClearList() override;
    void OnFileOpened(int index) override;

    void SetPreviewFileList(FoundSlotList list) override;
    void ResetCells() override;
    void EnablePageButtons(bool on) override;
    void WaitForWorker() override;
    std::vector<std::string> GrabPreviewsWorker(CThreadBase& worker) override;
    MessageTarget ChannelsTarget() override;
    // The find-file dialog, reading input names through the main window the
    // file page was made for (none before CreateFilePage).
    void RunFindFileDialog(const SYSTEMTIME& start, const SYSTEMTIME& end, const QString* ioNames, int* ioChecks,
                           int count) override;

    FileListTools& Tools() { return tools_; }
    // Null before CreateFilePage and after the main window is gone.
    CDlgPanelFile* Panel() const { return panel_; }
    CDlgFileList* FileList() const { return fileList_; }
    CDlgFileChannel* Channels() const { return channels_; }
    CDlgPreview* Previews() const { return previews_; }
    // The criteria page's calendar, which takes the record days, and the
    // panel's, which gives the chosen day.
    CWndCalendar* RecordDaysCalendar() const;
    CWndCalendar* SelectionCalendar() const;

private:
    FileListTools tools_;
    QPointer<CLumbraDlg> mainWindow_;
    QPointer<CDlgPanelFile> panel_;
    QPointer<CDlgFileList> fileList_;
    QPointer<CDlgFileChannel> channels_;
    QPointer<CDlgPreview> previews_;
    // What the thumbnail worker reads: the thumbnail page, cleared as the
    // page goes, and the panel's target, set before any worker runs.
    std::atomic<CDlgPreview*> walkPage_{nullptr};
    MessageTarget channelsTarget_;
};
