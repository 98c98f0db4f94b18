// The file panel's pages as the main window's seams see them: each seam
// keeps a guarded pointer to its page and acts as the seam's default once
// the page is gone. The pages belong to the main window. GUI thread, except
// ChannelsTarget and GrabPreviewsWorker on the thumbnail worker, which the
// main window stops before its pages go.
#pragma once

#include <QPointer>

#include <atomic>

#include "tools/files/dlg_file_list.h"
#include "tools/files/dlg_panel_file.h"
#include "tools/files/dlg_preview.h"
#include "workspace/base/file_panel_seams.h"

class CLumbraDlg;

class PanelFilePageSeam : public FilePageSeam {
public:
    // The panel made for `mainWindow`; its target is read here, before any
    // thumbnail worker runs.
    void SetPage(CDlgPanelFile* panel, CLumbraDlg* mainWindow);

    MessageTarget ChannelsTarget() override { return channelsTarget_; }
    MessageTarget FilePageTarget() override;
    // Reads the input names through the main window the page was made for
    // (none before SetPage).
    void RunFindFileDialog(const SYSTEMTIME& start, const SYSTEMTIME& end, const QString* ioNames, int* ioChecks,
                           int count) override;

private:
    QPointer<CDlgPanelFile> panel_;
    QPointer<CLumbraDlg> mainWindow_;
    MessageTarget channelsTarget_;
};

class PanelCriteriaSeam : public CriteriaSeam {
public:
    void SetPage(CDlgPanelFile* panel) { panel_ = panel; }

    QString GetFolderPath() override;
    void EnableSearch(bool on) override;
    bool GetTimeRange(SYSTEMTIME& start, SYSTEMTIME& end) override;
    std::vector<AlarmTypeCode> GetCheckedAlarmTypes() override;
    void SetAlarmTypeList(const EventRowMap& rows) override;
    void OnDeviceChange(WPARAM event, const DeviceNotice& notice) override;

private:
    QPointer<CDlgPanelFile> panel_;
};

class PanelFileListSeam : public FileListSeam {
public:
    void SetPage(CDlgFileList* page) { page_ = page; }

    void SetFileList(PublishedSlots found) override;
    void ClearList() override;
    void OnFileOpened(int index) override;

private:
    QPointer<CDlgFileList> page_;
};

class PanelThumbnailSeam : public ThumbnailSeam {
public:
    void SetPage(CDlgPreview* page);

    void SetPreviewFileList(FoundSlotList list) override;
    void ResetCells() override;
    void EnablePageButtons(bool on) override;
    void WaitForWorker() override;
    std::vector<std::string> GrabPreviewsWorker(CThreadBase& worker) override;

private:
    QPointer<CDlgPreview> page_;
    // What the thumbnail worker reads: the page, cleared as it goes.
    std::atomic<CDlgPreview*> walkPage_{nullptr};
};
