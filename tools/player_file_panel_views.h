// The tools library's side of the main window's file-panel seam: the file
// page with the file list (and, beside it, the channel and thumbnail pages)
// and the log page. The pages belong to the main window; this object keeps
// only guarded pointers to them and the file list's hook, which the program
// connects. User-interface thread only.
#pragma once

#include <QPointer>

#include "tools/dlg_file_list.h"
#include "tools/file_list_tools.h"
#include "workspace/workspace_views.h"

class PlayerFilePanelViews : public FilePanelViews {
public:
    PlayerFilePanelViews();
    ~PlayerFilePanelViews() override;

    // The plain file page; its list posts to the link's main window.
    QWidget* CreateFilePage(QWidget* parent, const FilePageLink& link) override;
    // The log page, hidden, sending its play requests to `parent`, the main
    // window. A parent that receives no messages gets the default page.
    QWidget* CreateLogPage(QWidget* parent) override;

    void SetFileList(const std::vector<RecordFileEntry>& list) override;
    void ClearList() override;
    void OnFileOpened(int index) override;

    FileListTools& Tools() { return tools_; }
    // Null before CreateFilePage and after the main window is gone.
    CDlgFileList* FileList() const { return fileList_; }

private:
    FileListTools tools_;
    QPointer<CDlgFileList> fileList_;
};
