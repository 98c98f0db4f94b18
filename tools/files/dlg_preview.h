// The thumbnail page of the file page: the found time slots eight at a time,
// each cell with the slot's first picture and caption, paged by the bottom
// strip's buttons and page box. A click selects a cell, a double click plays
// its slot on the video page. The pictures come from the thumbnail walk
// (GrabPreviewsWorker), which runs on the main window's thumbnail worker and
// posts each finished slot back; the page keeps its picture path and shows
// it only when the slot lies on the page on show by then. Everything else
// runs on the GUI thread.
//
// | state   | event                   | next    | done                                     |
// |---------|-------------------------|---------|------------------------------------------|
// | no list | SetFileList(list)       | listed  | page 1 of (n + 7) / 8, counts written    |
// | listed  | SetFileList(null)       | no list | page 0 of 0, counts "0"                  |
// | listed  | paging command          | listed  | ShowPage when the page changed           |
// | listed  | walk's slot arrives     | listed  | its cell filled when it is on the page   |
// | any     | WM_PLAYER_PREVIEWDONE   | same    | buttons enabled; 11081 once on a failure |
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/search/found_slot_list.h"
#include "app/search/record_file_entry.h"
#include "foundation/helpers/thread_base.h"
#include "outside/zentho/include/avplay.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "tools/files/preview_paging.h"

class CArrangeWindow;
class CCxTextButton;
class CWndPreview;
class QLabel;
class QLineEdit;
struct PreviewEntryDone;

// What the page reaches of the main window.
struct PreviewLinks {
    // Gets WM_PLAYER_TOPBAR (1114) on a double click.
    MessageTarget mainWindow;
    // Is sent WM_PLAYER_PREVIEW (1002, entry index) on a double click; null
    // for none.
    MessageReceiver* mainReceiver = nullptr;
    // The open parameter of what was found, read at each SetFileList.
    std::function<PlayOpenParam()> openParam;
};

class CDlgPreview : public QWidget, public MessageReceiver {
public:
    enum : int {
        kPrevious = 1160,
        kNext = 1161,
        kFirst = 1162,
        kLast = 1163,
        kGo = 1164,
        kPageBox = 1173,
        kPageCountLabel = 1174,
        kPageCountValue = 1175,
        kGroupCountLabel = 1178,
        kGroupCountValue = 1179,
        kFirstCell = 802,
    };
    // A finished slot of the walk (a PreviewEntryDone payload); the page's own.
    static constexpr UINT kEntryDoneMessage = WM_USER + 4132;

    explicit CDlgPreview(PreviewLinks links, QWidget* parent = nullptr);
    ~CDlgPreview() override;

    // Every cell: the theme's empty picture, no entry, no caption.
    void ResetCells();
    // Waits for the page's own worker, keeps the list (null for none), copies
    // the open parameter and starts at page 1; the cells stay as they are.
    void SetFileList(FoundSlotList list);
    // The file panel's name for SetFileList.
    void SetPreviewFileList(FoundSlotList list) { SetFileList(std::move(list)); }
    // The thumbnail walk, on the thumbnail worker's thread; gives each
    // entry's picture path after it (ThumbnailWalkResult::pictures), nothing
    // without a list.
    std::vector<std::string> GrabPreviewsWorker(CThreadBase& worker);
    void EnablePageButtons(bool enable);
    // Stops the page's own worker slot, which nothing starts: returns at once.
    void WaitForWorker();

    // Nothing outside 1..page count.
    void ShowPage(int page);
    void OnPrevious();
    void OnNext();
    void OnFirst();
    void OnLast();
    // The page box's number; not a number: the integer box, no change.
    void OnGo();
    void SelectCell(int cell);
    LRESULT OnMsgWndPreview(WPARAM wParam, LPARAM lParam);

    int CurrentPage() const { return paging_.Page(); }
    int PageCount() const { return paging_.PageCount(); }
    int SelectedCell() const { return selected_; }
    CWndPreview* Cell(int k) const { return cells_.at(static_cast<size_t>(k)); }
    // The control of an id above (cells by 802 + k); null for another id.
    QWidget* GetDlgItem(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Enter and Escape stay with the page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void Layout();
    void ApplyMove(const PreviewPaging::Move& move, bool alwaysWriteBox);
    void WriteCounts();
    void OnEntryDone(const PreviewEntryDone& done, uint64_t walk);
    void OnPreviewDone(bool failed);

    PreviewLinks links_;
    PreviewPaging paging_;
    int selected_ = 0;
    CThreadBase ownWorker_;
    std::array<CWndPreview*, kPreviewCellCount> cells_{};
    std::unique_ptr<CArrangeWindow> arrange_;
    std::map<int, QWidget*> controls_;
    std::array<CCxTextButton*, 5> buttons_{};
    QLineEdit* pageBox_ = nullptr;
    QLabel* groupCount_ = nullptr;
    QLabel* pageCount_ = nullptr;
    int entries_ = 0;

    // What a walk reads from its worker: the list and the open parameter,
    // set by SetFileList while no walk runs; the page on show.
    std::mutex walkLock_;
    FoundSlotList list_;
    PlayOpenParam openParam_{};
    // Bumped by each SetFileList: slots of an earlier list's walk are dropped.
    uint64_t listNumber_ = 0;
    std::atomic<int> shownPage_{0};
    // Each entry's picture path as the walks of this list left it so far
    // (GUI thread).
    std::vector<QString> pictures_;
};
