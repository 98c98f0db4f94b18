// The file page's list of found recording groups, one row per entry of the
// main window's list in the group's colour. A click and a double click tell
// the main window which entry (a double click plays it and shows the video
// page); the row menu hands the selected entries to the batch-conversion
// hook. Rows keep their entry's index in the hidden relation column, so a
// header sort never changes which group a row stands for. The page keeps
// the slots it was handed (published, never changed) and reads them again
// only for the commands, which do nothing while the list shows no rows.
// User-interface thread only.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/search/record_file_entry.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "tools/files/file_list_row.h"
#include "tools/files/file_list_tools.h"
#include "workspace/base/found_slots.h"

class CXListCtrl;
class QMenu;

class CDlgFileList : public QWidget {
public:
    enum : int {
        kFileList = 1128,
        kConvertSelected = 33000,
        kCombineSelected = 33001,
    };

    // `tools` outlives the page.
    CDlgFileList(FileListTools& tools, MessageTarget mainWindow, QWidget* parent = nullptr);
    ~CDlgFileList() override;

    // Keeps the slots (null for none) and fills a row per slot in their
    // order, from the slots' own rows.
    void SetFileList(PublishedSlots found);
    // Deletes every row; the list stays.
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
    CXListCtrl* list_;
    PublishedSlots slots_;
    // Kept from fill to fill while the language stays.
    std::optional<FileListRowFormatter> formatter_;
};
