// The file page's list of found recording groups, one row per entry of the
// main window's list in the group's colour. A click and a double click tell
// the main window which entry (a double click plays it and shows the video
// page); the row menu hands the selected entries to the batch-conversion
// hook. Rows keep their entry's index in the hidden relation column, so a
// header sort never changes which group a row stands for. The page keeps a
// pointer to the main window's list and reads it again only for the
// commands, which do nothing while the list shows no rows (the main window
// empties the page before it changes the list). User-interface thread only.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/search/record_file_entry.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "tools/files/file_list_row.h"
#include "tools/files/file_list_tools.h"
#include "workspace/open/found_slot_row.h"

class CMutexLock;
class CXListCtrl;
class QMenu;

class CDlgFileList : public QWidget {
public:
    enum : int {
        kFileList = 1128,
        kConvertSelected = 33000,
        kCombineSelected = 33001,
    };

    // `tools` outlives the page; `listLock` guards the entries the page is
    // handed (null when nothing else touches them).
    CDlgFileList(FileListTools& tools, MessageTarget mainWindow, CMutexLock* listLock, QWidget* parent = nullptr);
    ~CDlgFileList() override;

    // Keeps the pointer and fills a row per entry in list order, from the
    // entries' rows kept beside them (`rows` holds one per entry, in order,
    // and is read only during the call).
    void SetFileList(const std::vector<RecordFileEntry>* list, std::span<const FoundSlotRow> rows);
    // The same with rows made from the entries here.
    void SetFileList(const std::vector<RecordFileEntry>* list);
    // Deletes every row; the pointer stays.
    void ClearList();
    // The opened mark shows at the next fill, not at once.
    void OnFileOpened(int index);

    CXListCtrl* List() const { return list_; }
    // The index of the entry shown in `row`; -1 outside the rows.
    int EntryOfRow(int row) const;

    void OnClickListFileInfo(int row);
    void OnDblclkListFileInfo(int row);
    void OnRClickListFileInfo(const QPoint& global);
    // The row menu: 33001 above 33000, each action's data its command.
    std::unique_ptr<QMenu> BuildContextMenu();
    void OnCommand(int command);
    void OnConvertSelected() { HandSelected(false); }
    void OnCombineSelected() { HandSelected(true); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetStatusColors();
    void HandSelected(bool combine);

    FileListTools& tools_;
    const MessageTarget mainWindow_;
    CMutexLock* const listLock_;
    CXListCtrl* list_;
    const std::vector<RecordFileEntry>* entries_ = nullptr;
    // Kept from fill to fill while the language stays.
    std::optional<FileListRowFormatter> formatter_;
};
