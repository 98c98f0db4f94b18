// The tools library's side of the main window's file-panel seams: the file
// panel with its criteria, file list, channel and thumbnail pages, and the
// log page. The pages belong to the main window; this object hands out each
// page's seam (file_panel_page_seams.h), keeps guarded pointers to the
// pages and the file list's hook, which the program connects. GUI thread,
// except FilePage and Thumbnails on the thumbnail worker.
#pragma once

#include <QPointer>

#include "tools/files/dlg_file_channel.h"
#include "tools/files/dlg_file_list.h"
#include "tools/files/dlg_panel_file.h"
#include "tools/files/dlg_preview.h"
#include "tools/files/file_list_tools.h"
#include "tools/files/file_panel_page_seams.h"
#include "workspace/base/workspace_views.h"

class PlayerFilePanelViews : public FilePanelViews {
public:
    PlayerFilePanelViews();
    ~PlayerFilePanelViews() override;

    // The file panel, linked to the main window and the wall.
    QWidget* CreateFilePage(QWidget* parent, const FilePageLink& link) override;
    // The log page, hidden, sending its play requests to `parent`, the main
    // window. A parent that receives no messages gets the default page.
    QWidget* CreateLogPage(QWidget* parent) override;

    FilePageSeam& FilePage() override { return filePage_; }
    CriteriaSeam& Criteria() override { return criteria_; }
    FileListSeam& FileList() override { return fileList_; }
    ThumbnailSeam& Thumbnails() override { return thumbnails_; }

    FileListTools& Tools() { return tools_; }
    // Null before CreateFilePage and after the main window is gone.
    CDlgPanelFile* Panel() const { return panel_; }
    CDlgFileList* FileListPage() const { return fileListPage_; }
    CDlgFileChannel* Channels() const { return channels_; }
    CDlgPreview* Previews() const { return previews_; }
    // The criteria page's calendar, which takes the record days, and the
    // panel's, which gives the chosen day.
    CWndCalendar* RecordDaysCalendar() const;
    CWndCalendar* SelectionCalendar() const;

private:
    FileListTools tools_;
    QPointer<CDlgPanelFile> panel_;
    QPointer<CDlgFileList> fileListPage_;
    QPointer<CDlgFileChannel> channels_;
    QPointer<CDlgPreview> previews_;
    PanelFilePageSeam filePage_;
    PanelCriteriaSeam criteria_;
    PanelFileListSeam fileList_;
    PanelThumbnailSeam thumbnails_;
};
