// The main window's half of opening recordings: starting and stopping the
// open worker, taking its OpenResult in on the GUI thread, and handing the
// lists to the wall, the picker and the views.
#include "app/search/record_file_entry.h"
#include "workspace/window/lumbra_dlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/setting.h"
#include "media_source/recording_families.h"
#include "ui/popups/app_message_box.h"
#include "ui/popups/browse_folder.h"
#include "ui/skin/wnd_event.h"
#include "workspace/open/dlg_loading.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/window/dlg_top.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/open/file_group_filter.h"
#include "workspace/open/open_steps.h"
#include "workspace/open/open_worker.h"
#include "workspace/base/player_messages.h"
#include "workspace/open/searched_lists.h"
#include "workspace/open/record_file_check.h"
#include "workspace/window/thumbnail_worker.h"
#include "workspace/base/workspace_views.h"

namespace {

// One "record file(*.ext)" entry per family the open dialog offers, then one
// for every file.
QString RecordFileFilter() {
    // Entries are joined by ";;", as QFileDialog expects, and the catch-all closes the string
    // without one. A single extension ".abc" gives "record file(*.abc);;record file(*.*)".
    QString filter;
    for (std::string_view extension : ExtensionsListedIn(&RecordingFamily::openFilter))
        filter += QStringLiteral("record file(*%1);;").arg(QString::fromLatin1(extension));
    return filter + QStringLiteral("record file(*.*)");
}

}  // namespace

void CLumbraDlg::RegisterOpenMessages() {
    // The first message of a run carries its result; later ones only their number.
    const auto takeResult = [this](AppMessage& m) {
        // A message left in the queue by a run that is no longer current is refused here, before
        // its lists can overwrite those of the newer open.
        if (!openWorker_->IsCurrent(m.WParam()))
            return false;
        if (auto result = m.TakePayload<OpenResult>()) {
            const bool searched = result->record.searched;
            {
                CAutoLock lock(&listLock_);
                lists_ = std::move(result->record);
            }
            // A searched result reaches the wall's open parameters and the file list page at once.
            // Any other result just takes the busy window down, and the handler that called goes
            // on with lists_.
            if (searched) {
                Wall().SetOpenParam(lists_.openParam);
                filePanel_.FileList().SetFileList(FoundSlots::Publish(lists_.allFiles, lists_.allFileRows));
            } else {
                busyWindow_->Hide();
            }
        }
        return true;
    };
    OnMessage(WM_PLAYER_SEARCHED, [this, takeResult](AppMessage& m) {
        if (!takeResult(m))
            return LRESULT(0);
        // Held across the whole call, because ShownEntries returns a reference into shownSlots_
        // rather than a copy.
        CAutoLock lock(&listLock_);
        HandSearchedLists(telemetry_, lists_, ShownEntries());
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_EVENTS_READY, [this, takeResult](AppMessage& m) {
        if (!takeResult(m))
            return LRESULT(0);
        CAutoLock lock(&listLock_);
        filePanel_.Criteria().SetAlarmTypeList(lists_.eventRows);
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_OPEN_DONE, [this, takeResult](AppMessage& m) {
        if (!takeResult(m))
            return LRESULT(0);
        // ShowFileGroups takes listLock_ itself, so it runs before the block below. The failure is
        // worked out under the lock and reported after its release.
        ShowFileGroups(true);
        OpenFailure failure = OpenFailure::None;
        {
            CAutoLock lock(&listLock_);
            failure = OpenFailureOf(lists_, openIsFolder_);
        }
        ReportOpenFailure(failure);
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_OPEN_FOLDER, [this](AppMessage& m) {
        if (m.WParam() == kOpenPageFolder) {
            const QString folder = filePanel_.Criteria().GetFolderPath();
            CSetting::GetInstance()->SetLastFolder(folder);
            StartOpenFolder(folder, 1);
        } else if (m.WParam() == kApplyCriteria) {
            // Filters the lists already held again; the folder is not read a second time.
            ShowFileGroups(false);
        }
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_RESET_VIEWS, [this](AppMessage&) {
        ResetViews();
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_REOPEN_FOLDER, [this](AppMessage&) {
        StartOpenFolder(CSetting::GetInstance()->GetLastFolder(), 1);
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_STOP_OPEN, [this](AppMessage&) {
        StopOpenWorker();
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_SELECTFILE, [this](AppMessage&) {
        OnSelectFile();
        return LRESULT(0);
    });
    OnMessage(WM_COMMAND, [this](AppMessage& m) {
        // The low 16 bits of WM_COMMAND's WPARAM are the command id, and the high ones can carry a
        // notification code: 0x00010021 is command 0x0021.
        if ((m.WParam() & 0xFFFF) == kOpenFolderCommand)
            OnOpenFolderCommand();
        else if ((m.WParam() & 0xFFFF) == kFindFileCommand)
            OnFindFile();
        return LRESULT(0);
    });
}

// The common start of both opens. It stops the running worker first, even when the path turns out
// empty, and returns the seed for the new run, or nullopt when there is nothing to start.
// openFlag_ and folder_ change only once the path is known to exist.
std::optional<OpenResult> CLumbraDlg::PrepareOpen(const QString& path, const QString& folder, int flag) {
    StopOpenWorker();
    if (path.isEmpty())
        return std::nullopt;
    openPath_ = path;
    // StartOpenFolder passes the same string twice and StartOpenFile passes the file and its
    // folder, so equality tells the two apart. WM_PLAYER_OPEN_DONE needs this to choose the
    // failure to report.
    openIsFolder_ = path == folder;
    if (!QFileInfo::exists(path)) {
        // The slots open before are gone as after any failed open: the views
        // show an empty list, with no picture or time of them left.
        {
            CAutoLock lock(&listLock_);
            lists_ = OpenSeed(flag, lists_);
        }
        ShowFileGroups(true);
        ReportOpenFailure(OpenFailure::NotFound);
        return std::nullopt;
    }
    // Searching stays off until ShowFileGroups ends with an empty list or OnPreviewDone runs.
    filePanel_.Criteria().EnableSearch(false);
    busyWindow_->Show();
    Wall().StopPlay();
    folder_ = folder;
    openFlag_ = flag;
    CAutoLock lock(&listLock_);
    lists_ = OpenSeed(flag, lists_);
    // Returns a copy, made before the lock is released. The worker fills that copy while lists_
    // stays with the GUI thread until takeResult swaps the finished lists in.
    return lists_;
}

void CLumbraDlg::ReportOpenFailure(OpenFailure failure) {
    // One box at a time, from the event loop: the start request runs before
    // the window shows, and the map's reopen of the start file may come
    // while the box is open.
    if (failure == OpenFailure::None || openFailureShown_)
        return;
    openFailureShown_ = true;
    // The message is built now, since another open may change openPath_ before the timer fires.
    // The flag stays set until the box is closed, so failures reported in the meantime are
    // dropped. With this as the context object, Qt drops the call if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this, message = OpenFailureMessage(failure, openPath_)] {
        AppMessageBox(message, MB_OK | MB_ICONWARNING);
        openFailureShown_ = false;
    });
}

// Returns 1 when the worker started and 0 otherwise. Without a seed the worker is not called at
// all.
int CLumbraDlg::StartOpenFolder(const QString& path, int flag) {
    std::optional<OpenResult> seed = PrepareOpen(path, path, flag);
    return seed && openWorker_->StartFolder(path, flag, std::move(*seed)) != 0 ? 1 : 0;
}

int CLumbraDlg::StartOpenFile(const QString& path, int flag) {
    std::optional<OpenResult> seed = PrepareOpen(path, FolderOfPath(path), flag);
    return seed && openWorker_->StartFile(path, flag, std::move(*seed)) != 0 ? 1 : 0;
}

// Opens the folder around one file and leaves the path in currentFile_, from which OnPreviewDone
// later plays it. A name that AcceptRecordFileName refuses returns before the lists, the last
// folder or the playback are touched.
void CLumbraDlg::OpenByFileName(const QString& path) {
    if (!AcceptRecordFileName(path))
        return;
    currentFile_ = path;
    Wall().StopPlay();
    {
        CAutoLock lock(&listLock_);
        lists_ = OpenSeed(openFlag_, lists_);
    }
    CSetting::GetInstance()->SetLastFolder(FolderOfPath(path));
    StartOpenFile(path, 1);
    currentFile_ = path;
}

void CLumbraDlg::StopOpenWorker() {
    openWorker_->Stop();
    ResetViews();
}

// The thumbnail worker is stopped and the thumbnail page waited for before the file list and the
// lanes are emptied, so keep the clearing calls last.
void CLumbraDlg::ResetViews() {
    thumbnailWorker_->Stop();
    Wall().StopPlay();
    filePanel_.Thumbnails().WaitForWorker();
    filePanel_.FileList().ClearList();
    telemetry_.Lanes().Reset();
}

// Rebuilds every view from lists_, either with all slots or with those that pass the criteria
// page's time range and alarm types. The filter reads lists_.allFiles without narrowing it, so a
// later wider choice can bring slots back.
void CLumbraDlg::ShowFileGroups(bool all) {
    busyWindow_->Show();
    ResetViews();
    {
        CAutoLock lock(&listLock_);
        if (all) {
            shownSlots_ = FoundSlots::Publish(lists_.allFiles, lists_.allFileRows);
        } else {
            SYSTEMTIME start{}, end{};
            const bool ranged = filePanel_.Criteria().GetTimeRange(start, end);
            std::vector<RecordFileEntry> shown;
            // Null bounds stand for no time limit, used when the page gives no range.
            FilterFileGroups(lists_.allFiles, shown, ranged ? &start : nullptr, ranged ? &end : nullptr,
                             filePanel_.Criteria().GetCheckedAlarmTypes(), lists_.events);
            shownSlots_ = FoundSlots::Publish(std::move(shown));
        }
        Wall().SetFileList(shownSlots_);
    }
    // Sends the filtered entries through the WM_PLAYER_SEARCHED handler again. The current id gets
    // the message past takeResult, and as it brings no result, lists_ stays as it is.
    if (!all && openFlag_ == 1)
        PostAppMessage(Target(), WM_PLAYER_SEARCHED, openWorker_->CurrentId(), 0);

    // The wall's slots, which the pages and the thumbnail worker share.
    const PublishedSlots found = Wall().GetSlots();
    const FoundSlotList list = EntriesOf(found);
    filePanel_.Thumbnails().ResetCells();
    filePanel_.FileList().SetFileList(found);
    if (!list->empty()) {
        filePanel_.Thumbnails().SetPreviewFileList(list);
    } else {
        filePanel_.Thumbnails().SetPreviewFileList(nullptr);
        ClearCurves();
    }
    // Placeholders until the thumbnail worker fills the picker.
    videoPage_->ClearPicker();
    if (!list->empty())
        videoPage_->FillPlaceholders();
    telemetry_.Lanes().SetFileList(list->empty() ? nullptr : list);
    telemetry_.Lanes().Refresh();
    busyWindow_->Hide();
    // With slots to show, OnPreviewDone turns searching back on after the previews. An empty list
    // starts no worker, so it has to be turned on here or the user could not search again.
    if (!list->empty())
        thumbnailWorker_->Start(list);
    else
        filePanel_.Criteria().EnableSearch(true);
}

void CLumbraDlg::OnPreviewDone() {
    // The requested file is played once and then forgotten. If the name stayed, the previews that
    // follow a mere change of criteria would start it again.
    if (!currentFile_.isEmpty()) {
        Wall().PlayFileByName(currentFile_);
        currentFile_.clear();
        topBar_->OnVideoPage();
    }
    filePanel_.Criteria().EnableSearch(true);
    busyWindow_->Hide();
    filePanel_.Thumbnails().EnablePageButtons(true);
}

void CLumbraDlg::OnOpenFolderCommand() {
    CBrowseFolder browse(CSetting::GetInstance()->GetLastFolder(), this);
    QString path = browse.BrowseForFolder();
    if (path.isEmpty())
        return;
    // Both the saved folder and the opened path end in a slash: "/data/rec" becomes "/data/rec/".
    if (!path.endsWith('/'))
        path += '/';
    CSetting::GetInstance()->SetLastFolder(path);
    StartOpenFolder(path, 1);
    WriteOperationLog(kOpOpenRecordings, nullptr);
}

void CLumbraDlg::OnSelectFile() {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), RecordFileFilter());
    if (!path.isEmpty())
        OpenByFileName(path);
}

void CLumbraDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CLumbraDlg::dropEvent(QDropEvent* event) {
    // Only the first dropped item counts. One that is not a local file is left unaccepted,
    // although dragEnterEvent admits any kind of URL.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    OnDropped(urls.front().toLocalFile());
}

void CLumbraDlg::OnDropped(const QString& path) {
    // Qt keeps override cursors on a stack, so each path through here must reach the restore at
    // the end; an early return would leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    activateWindow();
    if (OpensAsFolder(path)) {
        CSetting::GetInstance()->SetLastFolder(path);
        StartOpenFolder(path, 1);
    } else {
        currentFile_ = path;
        OpenByFileName(path);
    }
    QGuiApplication::restoreOverrideCursor();
}

// Returns a copy taken under the lock, which the caller can keep while a new open replaces lists_.
OpenResult CLumbraDlg::CurrentLists() const {
    CAutoLock lock(&listLock_);
    return lists_;
}

std::vector<RecordFileEntry> CLumbraDlg::ShownFiles() const {
    CAutoLock lock(&listLock_);
    return ShownEntries();
}

// The caller must hold listLock_ for as long as it uses the reference, because ShowFileGroups
// replaces shownSlots_ under that lock. Before the first publish it refers to a static empty
// vector, so it is valid then too.
const std::vector<RecordFileEntry>& CLumbraDlg::ShownEntries() const {
    static const std::vector<RecordFileEntry> none;
    return shownSlots_ ? shownSlots_->Entries() : none;
}
