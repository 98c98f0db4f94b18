/*
 * Runs the player's main window from construction to teardown: it builds the pages and workers,
 * shows one page at a time, turns posted messages and window events into calls on the wall, the
 * map and the curves, and ends its own loop on closing. Construction registers the handlers and
 * then creates the pages; RunModal initialises, loops until done() fires, and tears down through
 * OnDestroy. Ways of closing that ask first meet in OnCancel, termination signals go through
 * CloseWithoutQuestions, and both finish in EndModal. The flags initialised_, closing_ and
 * destroyed_ make each of these steps happen once. Layout alone applies the full-screen flag to
 * the widgets.
 */
#include "workspace/window/lumbra_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QWindow>

#include "app/custom_app_title.h"
#include "app/language.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/temp_files.h"
#include "platform/gui/dc.h"
#include "platform/gui/termination_signals.h"
#include "ui/popups/app_message_box.h"
#include "ui/skin/cx_button.h"
#include "ui/popups/message_box.h"
#include "ui/skin/picture_ex.h"
#include "ui/skin/skin_drawing.h"
#include "ui/skin/wnd_event.h"
#include "ui/skin/wnd_frame.h"
#include "ui/pickers/wnd_picker_manager.h"
#include "workspace/open/dlg_loading.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/window/dlg_top.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/main_window_layout.h"
#include "workspace/open/open_worker.h"
#include "workspace/base/player_messages.h"
#include "workspace/window/thumbnail_worker.h"
#include "workspace/base/workspace_views.h"

namespace {

// The empty cells' colour: the theme's video background, averaged.
QColor AveragedPicture(const QString& path) {
    // A missing or unreadable picture gives a null image, for which black stands in.
    const QImage picture(path);
    if (picture.isNull())
        return QColor(Qt::black);
    // Smooth scaling down to a single pixel blends the whole picture, so that pixel's colour
    // serves as the average.
    return picture.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
}

}  // namespace

// The order of the body matters: handlers are registered before the pages are made, and the pages
// exist before the thumbnail worker, which needs the video page's target.
CLumbraDlg::CLumbraDlg(FilePanelViews& filePanel, TelemetryViews& telemetry, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint),
      MessageReceiver(this),
      filePanel_(filePanel),
      telemetry_(telemetry) {
    setWindowIcon(QIcon(CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("Logo/program_icon.png")));
    for (int i = 0; i < 8; ++i)
        ioNames_[size_t(i)] = QStringLiteral("I/O_%1").arg(i + 1);
    // The first eight slots hold I/O_1 to I/O_8; these four texts fill slots 8 to 11, which makes
    // up kIoSignalCount.
    const LanguageTextId signalTexts[] = {10024, 10025, 10026, 10038};
    for (size_t i = 0; i < 4; ++i)
        ioNames_[8 + i] = CLanguage::GetString(signalTexts[i]);
    // The settings number the channels from 1 while the array counts from 0, so slot 0 is channel
    // 1 and slot 11 is channel 12. OnDestroy writes them back with the same shift.
    for (int i = 0; i < kIoSignalCount; ++i)
        ioChecks_[size_t(i)] = CSetting::GetInstance()->GetChannelCheck(i + 1);
    videoBackground_ = AveragedPicture(CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("video_bk.jpg"));
    folder_ = CSetting::GetInstance()->GetLastFolder();
    setAcceptDrops(true);

    openWorker_ = std::make_unique<OpenWorker>(Target());
    RegisterMessages();
    RegisterOpenMessages();
    RegisterTelemetryMessages();
    RegisterRequestMessages();
    RegisterDriveMessages();
    engineDataTarget_ = Target();
    CreatePages();
    thumbnailWorker_ = std::make_unique<ThumbnailWorker>(filePanel_, telemetry_, Target(), videoPage_->Target(),
                                                         CSetting::GetInstance()->GetThemeFolder());
    termination_ = std::make_unique<TerminationSignals>([this](int signal) {
        CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg: signal %d, closing", signal);
        CloseWithoutQuestions();
    });
}

// After RunModal the teardown has already run and OnDestroy returns at once; it does the work here
// only for a window that never ran its loop. The signal handler captures this window, so it goes
// before the members do.
CLumbraDlg::~CLumbraDlg() {
    OnDestroy();
    termination_.reset();
}

CDlgVideo& CLumbraDlg::Wall() const { return videoPage_->Wall(); }

void CLumbraDlg::CreatePages() {
    videoPage_ = new CDlgPanelVideo(this, this, Target(), telemetry_);
    videoPage_->SetEscapeHandler([this] { OnEscape(); });
    videoPage_->show();
    // The file page's views post to the wall, so the video page comes first.
    FilePageLink link;
    link.mainWindow = Target();
    link.mainReceiver = this;
    // Hands the panel a copy taken under the list lock, so it never holds a reference into lists_.
    link.openParam = [this] {
        PlayOpenParam param{};
        GetOpenParam(param);
        return param;
    };
    link.wall = Wall().Target();
    link.isLoadingVisible = [this] { return IsLoadingVisible(); };
    // The bar is made after the pages; the panel asks when it paints.
    link.pageTabs = [this] {
        // Gives a button's place in screen coordinates, which hold for whichever widget asks, and
        // an empty rectangle as long as there is no bar or no such button.
        const auto globalRect = [this](int id) {
            const CCxButton* tab = topBar_ ? topBar_->Button(id) : nullptr;
            return tab ? QRect(tab->mapToGlobal(QPoint(0, 0)), tab->size()) : QRect();
        };
        return std::make_pair(globalRect(CDlgTop::kFilePage), globalRect(CDlgTop::kVideoPage));
    };
    filePage_ = filePanel_.CreateFilePage(this, link);
    filePage_->hide();
    logPage_ = filePanel_.CreateLogPage(this);
    logPage_->hide();
    ClearCurves();
    topBar_ = new CDlgTop(this);
    topBar_->show();
    // Without a sound device the player plays on in silence; the user is told
    // once, in the top bar, which every page shows.
    Wall().SetNoSoundDeviceNotice([this] { topBar_->SetStatusLine(CLanguage::GetString(10505)); });
    busyWindow_ = new CDlgLoading(this);
    busyWindow_->hide();
}

void CLumbraDlg::ClearCurves() {
    telemetry_.SpeedCurve().ClearData();
    telemetry_.InputCurve().ClearData();
    telemetry_.SensorCurve().ClearData();
    telemetry_.TemplateCurve().ClearData();
    telemetry_.SpeedCurve().ClearPlayRange();
    telemetry_.InputCurve().ClearPlayRange();
    telemetry_.SensorCurve().ClearPlayRange();
    telemetry_.TemplateCurve().ClearPlayRange();
    // The status panel can be absent, unlike the curves, which are used by reference.
    if (CWndEvent* panel = telemetry_.StatusPanel())
        panel->Clear();
}

void CLumbraDlg::RegisterMessages() {
    // WParam carries the id of the page button, one of CDlgTop's constants.
    OnMessage(WM_PLAYER_TOPBAR, [this](AppMessage& m) { return OnTopBar(int(m.WParam())); });
    // A posted WM_CLOSE takes the same way as the close button, so OnCancel may still ask and the
    // window may stay open.
    OnMessage(WM_CLOSE, [this](AppMessage&) {
        OnCancel();
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_FILELIST, [this](AppMessage& m) {
        if (m.WParam() == kFileListPlay)
            PlayFileByIndex(int(m.LParam()));
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_PREVIEW, [this](AppMessage& m) {
        CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnMsgPreview 1");
        if (m.WParam() == kPreviewPlay) {
            CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnMsgPreview 2 nFileIndex=%d", int(m.LParam()));
            PlayFileByIndex(int(m.LParam()));
            CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnMsgPreview 3");
        }
        CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnMsgPreview 4");
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_PLAY_INDEX, [this](AppMessage& m) {
        PlayFileByIndex(int(m.WParam()));
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_PREVIEWDONE, [this](AppMessage& m) {
        // A done notice can still lie in the queue when the worker has moved on; one whose WParam
        // is no longer current is dropped.
        if (thumbnailWorker_->IsCurrent(m.WParam()))
            OnPreviewDone();
        return LRESULT(0);
    });
}

void CLumbraDlg::SetStartPaths(const QString& file, const QString&) { startFile_ = file; }

// The finished signal carries the dialog's result out of the loop, so whatever ends the window
// must go through done(), as EndModal does.
int CLumbraDlg::RunModal() {
    OnInitDialog();
    // The main window runs its own loop without being modal: a modal window
    // without an owner would shut out every window the program shows
    // without a parent chain to it and, under a window manager, stay above
    // the report's notes page.
    QEventLoop loop;
    int result = 0;
    const QMetaObject::Connection ended = connect(this, &QDialog::finished, &loop, [&](int code) {
        result = code;
        loop.quit();
    });
    show();
    loop.exec(QEventLoop::DialogExec);
    // The lambda holds result and loop by reference, so it must be disconnected before these
    // locals go out of scope.
    disconnect(ended);
    OnDestroy();
    return result;
}

void CLumbraDlg::OnInitDialog() {
    if (initialised_)
        return;
    initialised_ = true;
    InitMap();
    // The window is sized to the screen's free area below rather than put into the maximised
    // state, so the flag is set by hand: changeEvent only reacts to a change of window state.
    maximized_ = 1;
    FillEmptyIoNames();
    ShowPage(0);
    topBar_->SelectPageButton(0);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    RegisterDeviceNotices();
    setWindowTitle(ReadCustomAppTitle());
    StartRequest();
}

void CLumbraDlg::InitMap() {
    int type = 0;
    QString address, longitude, latitude;
    CSetting::GetInstance()->GetMapParams(type, address, longitude, latitude);
    // When the map cannot start, no timer is started and mapTimer_ stays 0, so the reopening in
    // OnMapTimer does not happen.
    if (!telemetry_.Map().InitMap(type, videoPage_->MapFrame()->GetChildHwnd(), longitude, latitude))
        return;
    telemetry_.Map().SetMarkerCallback([this](int, const QString& text) { OnMapMarker(text); });
    mapTimer_ = startTimer(kMapTimerMs);
}

// The marker's text is read as the number of a map type; toInt gives 0 for text that is no number.
// Choosing the type already set does nothing, while another one is stored with the two GPS options
// unchanged and takes effect through a restart.
void CLumbraDlg::OnMapMarker(const QString& text) {
    CSetting* setting = CSetting::GetInstance();
    const int type = text.toInt();
    if (type == setting->GetMapType())
        return;
    setting->SetMapOptions(type, setting->GetTrackGps(), setting->GetFixGps());
    AppMessageBox(CLanguage::GetString(10606), MB_OK);
    // The flag is set before the close is posted, because OnCancel leaves out its closing question
    // while a restart is pending. Posting lets the map's callback return before the window starts
    // to close.
    setting->SetRestartFlag();
    PostAppMessage(Target(), WM_CLOSE, 0, 0);
}

void CLumbraDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == mapTimer_) {
        OnMapTimer();
        return;
    }
    QDialog::timerEvent(event);
}

// Polls every kMapTimerMs until the map has loaded. From then on the timer is gone, so the steps
// after killTimer run at most once per window.
void CLumbraDlg::OnMapTimer() {
    if (!telemetry_.Map().IsLoadComplete())
        return;
    if (!CSetting::GetInstance()->IsEnglish())
        telemetry_.Map().ShowToolbar();
    killTimer(mapTimer_);
    mapTimer_ = 0;
    // An open waiting for its password goes on: opened again, the user would
    // see its prompt close and a second one come.
    if (openWorker_->IsAskingPassword()) {
        CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnMapTimer: map ready, the open waits for its password");
        return;
    }
    CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnMapTimer: map ready, the start recording opened again");
    // Only a start file or a command-line folder is opened again; the last folder, which
    // StartRequest may also have opened, is left as it is.
    const QString folder = CSetting::GetInstance()->GetCmdLineFolder();
    if (!startFile_.isEmpty())
        OpenByFileName(startFile_);
    else if (!folder.isEmpty())
        StartOpenFolder(folder, 1);
}

// The first source that is not empty wins: start file, command-line folder, current file, last
// folder. With a start file and a command-line folder both set, only the file is opened; with all
// four empty nothing is.
void CLumbraDlg::StartRequest() {
    const QString commandLineFolder = CSetting::GetInstance()->GetCmdLineFolder();
    if (!startFile_.isEmpty())
        OpenByFileName(startFile_);
    else if (!commandLineFolder.isEmpty())
        StartOpenFolder(commandLineFolder, 1);
    else if (!currentFile_.isEmpty())
        OpenByFileName(currentFile_);
    else if (!folder_.isEmpty())
        StartOpenFolder(folder_, 1);
}

// Covers signal texts that the language gives as empty. The number is the index counted from 0, so
// an empty slot 8 becomes IO_8.
void CLumbraDlg::FillEmptyIoNames() {
    for (size_t i = 0; i < ioNames_.size(); ++i) {
        if (ioNames_[i].isEmpty())
            ioNames_[i] = QStringLiteral("IO_%1").arg(i);
    }
}

// Switches the pages only; the top bar's checked button is separate, so callers pair this with
// SelectPageButton. The range check protects the array, whose order defines the page numbers.
void CLumbraDlg::ShowPage(int page) {
    if (page < 0 || page > 2)
        return;
    QWidget* pages[] = {filePage_, videoPage_, logPage_};
    for (int i = 0; i < 3; ++i)
        pages[i]->setVisible(i == page);
    currentPage_ = page;
    if (page == 1) {
        // One notice per page hidden.
        PostAppMessage(videoPage_->Target(), WM_PLAYER_PICKER_READY, 0, 0);
        PostAppMessage(videoPage_->Target(), WM_PLAYER_PICKER_READY, 0, 0);
    }
}

LRESULT CLumbraDlg::OnTopBar(int buttonId) {
    switch (buttonId) {
    case CDlgTop::kFilePage:
        ShowPage(0);
        topBar_->SelectPageButton(0);
        update();
        break;
    case CDlgTop::kVideoPage:
        CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnMsgTopBar 1");
        ShowPage(1);
        CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnMsgTopBar 2");
        topBar_->SelectPageButton(1);
        CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnMsgTopBar 3");
        update();
        CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::OnMsgTopBar 4");
        break;
    case CDlgTop::kLogPage:
        ShowPage(2);
        topBar_->SelectPageButton(2);
        topBar_->update();
        WriteOperationLog(kOpTopBarPage, nullptr);
        break;
    default: break;
    }
    return 0;
}

// Only the flag changes here; Layout compares it with the video page's own state and does the
// switching.
void CLumbraDlg::ToggleFullScreen() {
    fullScreen_ = !fullScreen_;
    Layout();
}

// In full screen the first Escape only leaves it; a second one reaches OnCancel and its questions.
void CLumbraDlg::OnEscape() {
    if (fullScreen_) {
        fullScreen_ = false;
        Layout();
        return;
    }
    OnCancel();
}

bool CLumbraDlg::HoldsWindow(const QWindow* window) {
    // Null has to be refused first: windowHandle() is itself null until the native window exists,
    // and the comparisons below would then match.
    if (window == nullptr) return false;
    if (window == windowHandle()) return true;
    const CDlgVideo& wall = Wall();
    // The floating control bar has a native window of its own but counts as part of the main
    // window.
    return wall.IsFloating() && wall.CtrlBar() != nullptr && window == wall.CtrlBar()->windowHandle();
}

void CLumbraDlg::Layout() {
    // Resize and state events can arrive before CreatePages has made the bar, the last of the
    // widgets placed here.
    if (!topBar_)
        return;
    const MainWindowPlacement placement = MainWindowLayout(RECT{0, 0, width(), height()}, fullScreen_);
    if (!placement.valid)
        return;
    const auto place = [](QWidget* widget, const RECT& r) {
        // Right and bottom lie just outside the rectangle, so plain differences give the size:
        // left 0 and right 800 make a width of 800.
        widget->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    if (fullScreen_) {
        topBar_->hide();
        // Layout runs at every resize, so the page is told only when its state really differs.
        if (!videoPage_->IsFullScreen())
            videoPage_->SetFullScreen(true);
        // The top bar and the other two pages keep their old geometry in full screen; the branch
        // below places them again on leaving.
        place(videoPage_, placement.pages);
    } else {
        topBar_->show();
        if (videoPage_->IsFullScreen())
            videoPage_->SetFullScreen(false);
        place(topBar_, placement.topBar);
        for (QWidget* page : {filePage_, static_cast<QWidget*>(videoPage_), logPage_})
            place(page, placement.pages);
    }
    telemetry_.Map().MoveWnd();
    // The rounded outline depends on the window's size, so it is set anew at each layout.
    SetWindowRoundRegion(this, 0, 0, width() + 1, height() + 1, 6, 6);
}

void CLumbraDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    mapFlags_ |= 1;
    Layout();
}

void CLumbraDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // A minimised window is neither maximised nor restored, so maximized_ keeps the value it had
    // before minimising.
    const bool restored = !isMaximized() && !isMinimized();
    if (isMaximized())
        maximized_ = 1;
    else if (restored)
        maximized_ = 0;
    mapFlags_ |= 1;
    Layout();
    if (restored) {
        topBar_->update();
        videoPage_->CurvePanel()->update();
    }
}

void CLumbraDlg::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    FillWndClient(dc, this, kClientColour);
}

void CLumbraDlg::mousePressEvent(QMouseEvent* event) {
    // Free client area drags the borderless window.
    drag_.Press(this, event);
    QDialog::mousePressEvent(event);
}

void CLumbraDlg::mouseMoveEvent(QMouseEvent* event) {
    drag_.Move(event);
    QDialog::mouseMoveEvent(event);
}

void CLumbraDlg::mouseReleaseEvent(QMouseEvent* event) {
    drag_.Release();
    QDialog::mouseReleaseEvent(event);
}

// Calls QWidget's handler and skips QDialog's, which would turn Escape into reject() and Enter
// into a click on the default button.
void CLumbraDlg::keyPressEvent(QKeyEvent* event) {
    // Escape and Enter never end the dialog; the program's key filter owns
    // Escape and the arrows.
    QWidget::keyPressEvent(event);
}

void CLumbraDlg::closeEvent(QCloseEvent* event) {
    // Before EndModal has set closing_ the event is refused and OnCancel decides, so a cancelled
    // question leaves the window open. Afterwards it may pass: the reject() that QDialog's handler
    // can call returns at once in OnCancel.
    if (closing_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    OnCancel();
}

// Each question answered with anything but OK leaves the window running. The conversion is asked
// about first, even when a restart is pending or the window is minimised; those two cases only
// skip the second question.
void CLumbraDlg::OnCancel() {
    if (closing_)
        return;
    if (Wall().IsConverting() && AppMessageBox(CLanguage::GetString(11083), MB_OKCANCEL) != IDOK)
        return;
    if (!CSetting::GetInstance()->IsRestartPending() && !isMinimized() &&
        AppMessageBox(CLanguage::GetString(11113), MB_OKCANCEL) != IDOK)
        return;
    EndModal();
}

void CLumbraDlg::CloseWithoutQuestions() {
    if (closing_)
        return;
    // A dialog waiting modally (a password prompt, a message box) runs its
    // own loop inside this window's: it is cancelled, or the program would
    // not end until someone answers it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        // The main window is left out because its own reject() leads to OnCancel, which would ask.
        if (dialog != nullptr && dialog != this && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
    EndModal();
}

void CLumbraDlg::EndModal() {
    // Set before done(), since hiding and closing the dialog can bring events back to this window,
    // and closeEvent and OnCancel must already see it as closing. The finished signal from done()
    // then quits RunModal's loop.
    closing_ = true;
    done(QDialog::Rejected);
}

// Runs after the loop and again from the destructor, where destroyed_ turns the second call away.
// Sources of work stop first (map timer, device notices, drive copy, open worker, playback); the
// map and the busy window are released after them.
void CLumbraDlg::OnDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    if (mapTimer_) {
        killTimer(mapTimer_);
        mapTimer_ = 0;
    }
    deviceNotices_.reset();
    if (driveCopy_) {
        // Cancel asks the job to stop and Join waits for its end, so no copy is still running when
        // the rest is taken down.
        driveCopy_->Cancel();
        driveCopy_->Join();
    }
    StopOpenWorker();
    Wall().StopPlay();
    telemetry_.Map().FreeMap();
    for (int i = 0; i < kIoSignalCount; ++i)
        CSetting::GetInstance()->SetChannelCheck(i + 1, ioChecks_[size_t(i)]);
    if (busyWindow_) {
        busyWindow_->Picture()->Stop();
        // The window's child list lets go of a deleted child, so it is not deleted twice. The
        // pointer is cleared because IsLoadingVisible tests it and may still be asked.
        delete busyWindow_;
        busyWindow_ = nullptr;
    }
    DeleteTempBitmaps();
}

// The file list, the preview and WM_PLAYER_PLAY_INDEX all start playback here; the index goes to
// the wall unchecked by this window.
void CLumbraDlg::PlayFileByIndex(int index) {
    CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::PlayFileByIndex enter");
    Wall().PlayFileByIndex(index, true);
    CLog::Write(CLog::GetInstance(), 2, "CLumbraDlg::PlayFileByIndex leave");
}

void CLumbraDlg::GetOpenParam(PlayOpenParam& out) const {
    // The lock covers just the copy, so the caller gets a consistent snapshot that later changes
    // to the lists do not touch.
    CAutoLock lock(&listLock_);
    out = lists_.openParam;
}

// False before CreatePages has made the busy window and again after OnDestroy has deleted it.
bool CLumbraDlg::IsLoadingVisible() const { return busyWindow_ && busyWindow_->IsVisible(); }

void CLumbraDlg::OnKeyLeft() { Wall().OnKeyLeft(); }
void CLumbraDlg::StepForward() { Wall().StepForward(); }
void CLumbraDlg::StopPlay() { Wall().StopPlay(); }
void CLumbraDlg::PlayPause() { Wall().PlayPause(); }

// ----- VideoWallHost -----

// A seek or a jump: the map's track goes, and the curves drop their samples
// after the second.
void CLumbraDlg::TrimTelemetryAfter(int secondOfDay) {
    // The track is dropped whole, with no cut at the second; only the curves keep their earlier
    // part.
    telemetry_.Map().ClearTrack();
    telemetry_.SpeedCurve().TrimAfter(secondOfDay);
    telemetry_.InputCurve().TrimAfter(secondOfDay);
    telemetry_.SensorCurve().TrimAfter(secondOfDay);
    telemetry_.TemplateCurve().TrimAfter(secondOfDay);
}

std::vector<RecordFileEntry> CLumbraDlg::AllFileEntries() const {
    // The lock lasts until the returned copy is made, so callers can walk the entries without
    // holding it.
    CAutoLock lock(&listLock_);
    return lists_.allFiles;
}

void CLumbraDlg::SelectPickerItem(int index) { videoPage_->Picker()->SelectItem(index); }

CWndEvent* CLumbraDlg::StatusPanel() { return telemetry_.StatusPanel(); }
