// The player's main window: a borderless dialog that the application runs
// in a loop of its own. It holds the top bar and three pages of which one shows at a time
// (file page, video page with the wall, log page), the busy window, the open
// and thumbnail workers and the lists of what was found; the wall reaches it
// through VideoWallHost, the application through IMainWindow. Closing asks
// first (a conversion running, then "really close"), except on SIGTERM and
// SIGINT, which close it as a desktop logout does. User-interface thread
// only; the workers reach it by posting.
//
//   state        event                                 next         done
//   made         RunModal                              running      init steps, start request, modal loop
//   running      OnEscape in full screen               running      full screen left, nothing asked
//   running      OnCancel, answers OK (or none asked)  closed       modal loop ended
//   running      SIGTERM / SIGINT                      closed       modal loop ended, nothing asked
//   closed       (RunModal returns)                    destroyed    workers stopped, wall stopped,
//                                                                   map freed, input ticks written back
#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/search/record_file_entry.h"
#include "foundation/helpers/mutex_lock.h"
#include "outside/zentho/include/avplay.h"
#include "platform/gui/app_message.h"
#include "ui/layout/window_drag.h"
#include "media_source/zidero.h"
#include "workspace/drive/drive_copy_job.h"
#include "workspace/window/engine_data.h"
#include "workspace/window/main_window_port.h"
#include "workspace/open/open_failure.h"
#include "workspace/open/open_result.h"
#include "workspace/base/found_slots.h"
#include "workspace/wall/video_wall_host.h"

class CDlgLoading;
class DeviceNotices;
class CDlgPanelVideo;
class CDlgTop;
class CDlgVideo;
class FilePanelViews;
class OpenWorker;
class TelemetryViews;
class TerminationSignals;
class ThumbnailWorker;

class CLumbraDlg : public QDialog, public MessageReceiver, public IMainWindow, public VideoWallHost {
public:
    static constexpr int kMapTimerMs = 200;
    static constexpr int kIoSignalCount = 12;
    static constexpr COLORREF kClientColour = 0x7F7F7F;

    // The views stay the caller's and outlive the window.
    CLumbraDlg(FilePanelViews& filePanel, TelemetryViews& telemetry, QWidget* parent = nullptr);
    ~CLumbraDlg() override;

    // ----- IMainWindow -----
    QWidget* Window() override { return this; }
    void SetStartPaths(const QString& file, const QString& folder) override;
    // The initialisation steps, the window's own loop (the window shown, not
    // modal, so that the windows it owns take input), then OnDestroy.
    int RunModal() override;
    void OnEscape() override;
    bool HoldsWindow(const QWindow* window) override;
    void OnKeyLeft() override;
    void StepForward() override;
    void StopPlay() override;
    void PlayPause() override;

    // ----- VideoWallHost -----
    void ShowFirstPosition(CAVPlayer& player) override;
    void ShowPlayPosition(CAVPlayer& player, int positionMs, bool jumped) override;
    void OnFileOpened(const ZIDERO_FILE_INFO& fileInfo, const ZIDERO_FILE_GROUP& entry) override;
    void ClearMapVehicle() override;
    void TrimTelemetryAfter(int secondOfDay) override;
    void ToggleFullScreen() override;
    std::vector<RecordFileEntry> AllFileEntries() const override;
    void SelectPickerItem(int index) override;
    CWndEvent* StatusPanel() override;
    AVPLAY_DATA_CALLBACK DataCallback() override { return &CLumbraDlg::EngineDataCallBack; }
    QColor VideoBackground() const override { return videoBackground_; }

    // ----- Telemetry -----
    // The engine data callback, on the engine thread: posts the frame's
    // records through a copy of the window's target and touches nothing else.
    static void EngineDataCallBack(int handle, const ZIDERO_EXT_INFO* info, int size, int time1, int time2,
                                   void* context);
    // The last status record's speed in tenths and its unit (1 miles).
    int LastSpeed() const { return lastSpeed_; }
    int LastSpeedUnit() const { return lastSpeedUnit_; }

    // ----- Frame -----
    // Steps 3 to 11 of the start: map, pages, size, title, start request.
    void OnInitDialog();
    // Once, after the modal loop (or at destruction when it never ran).
    void OnDestroy();
    // 0 file page, 1 video page, 2 log page; other values do nothing.
    void ShowPage(int page);
    // The page on show, -1 before the first.
    int CurrentPage() const { return currentPage_; }
    bool IsFullScreen() const { return fullScreen_; }
    void Layout();
    // Asks as the close button does; ends the modal loop on OK.
    void OnCancel();
    // Ends the modal loop without asking (SIGTERM, SIGINT).
    void CloseWithoutQuestions();
    void PlayFileByIndex(int index);
    void GetOpenParam(PlayOpenParam& out) const;
    bool IsLoadingVisible() const;
    bool IsMapTimerRunning() const { return mapTimer_ != 0; }

    // ----- Opening recordings -----
    // 1 when the open worker started.
    int StartOpenFolder(const QString& path, int flag);
    int StartOpenFile(const QString& path, int flag);
    void OpenByFileName(const QString& path);
    void StopOpenWorker();
    void ResetViews();
    void ShowFileGroups(bool all);
    // The lists as the last open left them (a copy, under the list lock).
    OpenResult CurrentLists() const;
    std::vector<RecordFileEntry> ShownFiles() const;

    // The input names of the first of the folder's recordings (at most five
    // tried) that opens, into `names`; 1 when names were read. Each failing
    // file shows the open-failed box. The wall plays on undisturbed.
    int ReadIONamesFromFolder(const QString& folder, ZIDERO_IO_NAME& names);

    CDlgTop& TopBar() const { return *topBar_; }
    CDlgPanelVideo& VideoPage() const { return *videoPage_; }
    CDlgVideo& Wall() const;
    QWidget* FilePage() const { return filePage_; }
    QWidget* LogPage() const { return logPage_; }
    CDlgLoading* BusyWindow() const { return busyWindow_; }
    const std::array<QString, kIoSignalCount>& IoNames() const { return ioNames_; }
    std::array<int, kIoSignalCount>& IoChecks() { return ioChecks_; }

protected:
    void accept() override {}
    void reject() override { OnCancel(); }
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What both opens do before their worker starts: the seed lists, or none
    // when there is nothing to open (a missing path enables the search again).
    std::optional<OpenResult> PrepareOpen(const QString& path, const QString& folder, int flag);
    // Tells the operator which path showed no recording and why.
    void ReportOpenFailure(OpenFailure failure);
    void CreatePages();
    // The five curve windows of the video page.
    void ClearCurves();
    void RegisterMessages();
    void RegisterOpenMessages();
    void RegisterTelemetryMessages();
    void RegisterRequestMessages();
    void OnGps(const ZIDERO_GPS_INFO& gps);
    // The fix shown as the one at `positionMs` of the played slot.
    void HandleGps(const ZIDERO_GPS_INFO& gps, int positionMs);
    void HandleGpsFix(const QString& longitude, const QString& latitude, const ZIDERO_GPS_INFO& gps, int positionMs);
    void CentreMap(const QString& longitude, const QString& latitude);
    void OnStatus(const ZIDERO_EXTRA_INFO& extra, EngineTimePair pair);
    // The played file's start plus `positionMs` in whole seconds.
    SYSTEMTIME PlayedTime(int positionMs) const;
    // The first found entry with the same first path is marked played.
    void MarkFileOpened(const ZIDERO_FILE_GROUP& entry);
    void OnCalendar();
    LRESULT OnLogPlay(const SYSTEMTIME* time);
    void OnFindFile();
    void RegisterDriveMessages();
    // Removable volumes: the notices' source and their forwarding.
    void RegisterDeviceNotices();
    // Copies the drive's alarm slots to a folder the user picks, then opens it.
    void OnDriveCopy(const QString& drive);
    DriveCopyJob::Outcome RunDriveCopy(const std::vector<DriveCopyPair>& pairs);
    void InitMap();
    void OnMapMarker(const QString& text);
    void OnMapTimer();
    void StartRequest();
    void FillEmptyIoNames();
    LRESULT OnTopBar(int buttonId);
    void OnPreviewDone();
    void OnOpenFolderCommand();
    void OnSelectFile();
    void OnDropped(const QString& path);
    void EndModal();

    FilePanelViews& filePanel_;
    TelemetryViews& telemetry_;

    std::array<QString, kIoSignalCount> ioNames_;
    std::array<int, kIoSignalCount> ioChecks_{};
    int maximized_ = 0;
    int mapFlags_ = 0;
    QColor videoBackground_;
    bool fullScreen_ = false;
    int currentPage_ = -1;
    QString folder_;
    int openFlag_ = 1;
    // The path of the latest open and whether it is a folder, for the
    // message when it finds no recording.
    QString openPath_;
    bool openIsFolder_ = false;
    bool openFailureShown_ = false;
    QString startFile_;
    QString currentFile_;
    int mapTimer_ = 0;
    bool initialised_ = false;
    bool destroyed_ = false;
    bool closing_ = false;
    // Drags the window by its free client area.
    WindowDrag drag_;

    // Telemetry state of the played slot.
    DWORD lastGpsTick_ = 0;
    int16_t lastSpeed_ = 0;
    int lastSpeedUnit_ = 0;
    int trackCreated_ = 0;
    ZIDERO_TERMINAL_INFO terminalInfo_{};
    ZIDERO_EXTRA_INFO lastStatus_{};
    // The alarm slots of the last drive copy, and its job while it runs.
    std::vector<RecordFileEntry> usbList_;
    std::unique_ptr<DriveCopyJob> driveCopy_;

    // The entries of shownSlots_ (none before the first show); under the
    // list lock.
    const std::vector<RecordFileEntry>& ShownEntries() const;

    // Guards the lists below. No page holds it: the pages read the slots the
    // main window publishes to them (FoundSlots, FoundSlotList).
    mutable CMutexLock listLock_;
    OpenResult lists_;
    // The slots the wall and the file list show: all found, or the filter's.
    PublishedSlots shownSlots_;

    CDlgTop* topBar_ = nullptr;
    QWidget* filePage_ = nullptr;
    CDlgPanelVideo* videoPage_ = nullptr;
    QWidget* logPage_ = nullptr;
    CDlgLoading* busyWindow_ = nullptr;
    std::unique_ptr<OpenWorker> openWorker_;
    std::unique_ptr<ThumbnailWorker> thumbnailWorker_;
    std::unique_ptr<TerminationSignals> termination_;
    std::unique_ptr<DeviceNotices> deviceNotices_;
    // What the engine data callback posts to; set once at construction.
    MessageTarget engineDataTarget_;
};
