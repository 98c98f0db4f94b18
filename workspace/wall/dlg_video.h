// The video wall: sixteen cells in a grid, the control bar along its bottom
// edge and one player through which the engine plays one found time slot of
// up to sixteen channels into the cells, channel k into cell k. The main
// window gives it the list of slots and asks it to play one by index, by
// name or by time; the wall ticks the position once a second, moves on at
// each end, shows the texts on the picture and the lamps, and carries out
// every command of the bar. It reaches the main window only through
// VideoWallHost and the tool dialogs only through VideoWallTools.
//
//   state    event                          next     done
//   closed   PlayFileByIndex(i, play) ok    open     cells laid out, callbacks set, row 14;
//                                                    playing with timer 20 when play, else at 0
//   closed   PlayFileByIndex fails          closed   box 10501 (none after a cancelled prompt), row 14
//   open     PlayFileByIndex                open     closed first, then as above
//   open     forward end                    open     the next slot plays; after the last, closed
//   open     reverse end                    open     the previous slot plays; at slot 0, closed
//   open     StopPlay / 1116                closed   timer 20 off, cells cleared, zoom off
//   any      destruction                    gone     skip workers stopped, player closed, then cells
//
// GUI thread only, except the two engine callbacks: the display callback
// draws a cell's drag rectangle, the end callback only posts.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/search/found_slot_list.h"
#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "workspace/wall/arrange_window.h"
#include "workspace/engine/av_player.h"
#include "workspace/wall/ctrl_bar_owner.h"
#include "workspace/base/found_slots.h"
#include "workspace/wall/skip_worker.h"
#include "workspace/wall/video_cell_owner.h"
#include "workspace/wall/video_wall_tools.h"

class CDlgCtrlBar;
class CVideoHoverWnd;
class CWndVideo;
class QPainter;
class VideoWallHost;

class CDlgVideo : public QWidget, public MessageReceiver, public VideoCellOwner, public CtrlBarOwner {
public:
    static constexpr int kCellCount = 16;
    static constexpr int kFirstCellId = 1101;
    // Timer 20: the position tick, once a picture at 25 pictures a second,
    // so that at any rate the time texts change with the picture shown; they
    // are rewritten when its second changes.
    static constexpr int kTickMs = 40;
    // The bar's rectangle: 4 pixels in from the sides, 69 high, 2 above the
    // bottom edge; the picture keeps 71 pixels off the bottom for it.
    static constexpr int kBarInset = 4;
    static constexpr int kBarBottomGap = 2;
    static constexpr int kBarHeight = 69;
    static constexpr int kBarReserve = 71;
    static constexpr int kVideoInset = 2;
    // The picture size taken while the engine cannot tell one.
    static constexpr int kDefaultWidth = 352;
    static constexpr int kDefaultHeight = 288;
    // Stops a slot whose pending seek disagrees with the skip step; the bar
    // has no control that sends it.
    static constexpr int kSeekPendingCommand = 1153;

    explicit CDlgVideo(QWidget* parent = nullptr);
    ~CDlgVideo() override;
    CDlgVideo(const CDlgVideo&) = delete;
    CDlgVideo& operator=(const CDlgVideo&) = delete;

    // Opens the cells' main-window gate (mirror, zoom) and gives the views
    // the host's background. Null closes the gate again.
    void SetHost(VideoWallHost* host);
    VideoWallHost* Host() const { return host_; }
    // The tool dialogs' hooks; empty hooks make their commands do nothing.
    void SetTools(VideoWallTools tools) { tools_ = std::move(tools); }
    // Run once, the first time sound is switched on and finds no sound device.
    void SetNoSoundDeviceNotice(std::function<void()> notice) { noSoundDevice_ = std::move(notice); }
    VideoWallTools& Tools() { return tools_; }

    // ----- The slot list and playing -----
    // The slots to play (null for none).
    void SetFileList(PublishedSlots found);
    // Slots published from `list`, their rows made here.
    void SetFileList(const std::vector<RecordFileEntry>& list);
    // Never null: empty slots while none are set.
    PublishedSlots GetSlots() const { return slots_; }
    // The entries of GetSlots; never null.
    FoundSlotList GetFileList() const { return fileList_; }
    void SetOpenParam(const PlayOpenParam& param);

    // 1 when the entry opened, 0 otherwise (also for an index outside the list).
    int PlayFileByIndex(int index, bool play);
    // Plays the first slot that holds the channel file (ASCII case folded);
    // PlayFileByIndex's result, 0 when none holds it.
    int PlayFileByName(const QString& path);
    // Plays the slot that holds the local time (or the last one within five
    // minutes of it) from that time on; 0 when none.
    int PlayAtTime(int64_t localTime);
    int PlayAtSystemTime(const SYSTEMTIME& localTime);
    void StopPlay();
    void PlayPause();
    void PlayBackward();
    void StepForward();
    void OnKeyLeft() { PlayBackward(); }

    bool IsOpen() const override;
    int GetPlayTime() const;
    int GetPlayRate() const override;
    void GetFileInfo(ZIDERO_FILE_INFO* out) const;
    void GetTerminalInfo(ZIDERO_TERMINAL_INFO* out) const;
    CWndVideo* GetCell(int index) const;
    int GetSelectedCell() const { return selectedCell_; }
    int GetCurrentIndex() const { return currentIndex_; }
    // The current entry's first channel path; empty outside the list.
    std::wstring GetCurrentFileName() const;
    bool IsConverting() const;

    // ----- Values the main window passes in -----
    void SetGpsInfo(const ZIDERO_GPS_INFO& gps) { gpsInfo_ = gps; }
    void SetAuxValue(uint16_t value) { auxValue_ = value; }
    void SetSpeed(int tenths) { speed_ = tenths; }
    void SetSpeedUnit(int flag) { speedUnit_ = flag; }
    void SetCompassSector(int sector) { compassSector_ = sector; }
    // Keeps the texts and shows them on the picture (OSD 6) while ShowGPS is on.
    void SetGpsText(const QString& longitudeText, const QString& latitudeText, int heading);
    // The position texts last given, as the cells show them.
    const QString& LongitudeText() const { return longitudeText_; }
    const QString& LatitudeText() const { return latitudeText_; }
    // Keeps the record and sets the bar's lamps.
    void SetLamps(const ZIDERO_EXTRA_INFO& extra);
    // The inputs text (OSD 0).
    void ShowInputOsd(const ZIDERO_EXTRA_INFO& extra);
    void OnStatusRecord(const ZIDERO_EXTRA_INFO&) {}
    // The driver text (OSD 2); nothing while closed.
    void ShowTerminalOsd();

    // ----- Layout -----
    void SetLayout(int mode);
    void SetLayoutForChannels(int channels);
    // The layout the settings store keeps.
    void ApplyStoredLayout();
    // The bar floats over the picture as a translucent tool window (full
    // screen) or is the wall's child again.
    void SetFloating(bool on);
    bool IsFloating() const override { return barFloating_; }
    // The cells' rectangle: the client inset by 2, less the bar's 71 pixels
    // unless it floats.
    RECT GetVideoRect() const;

    // ----- Cells (VideoCellOwner) -----
    void SelectCell(int index) override;
    void ToggleSingleCell(int index) override;
    void ToggleZoom(int channel, const RECT& rect) override;
    void RelayoutCells() override;
    void ClearCells();
    void ToggleMirror(int channel) override;
    void ToggleMirrorAll() override;
    bool IsMirrored(int channel) const override;
    bool IsAllMirrored() const override;
    void SetSplit1() override;
    void SetSplit2() override;
    void SetSplit4() override;
    void SetSplit4B();
    void SetSplit9() override;
    void ShowSettings() override;
    void ToggleFullScreen() override;

    // ----- Commands -----
    LRESULT OnCtrlBarCommand(int id);
    void PlayNext();
    void PlayPrevious();
    void ToggleSound();
    void SetSound(bool on);
    void Snapshot();
    void ShowReport();
    void ShowConvert();
    void ShowMultiConvert();
    void ShowVideoParam();
    void JumpToTimeOfDay();
    // The volume bar moved.
    void OnVolume();
    // The seek bar was released (seeked) or dragged (seeking) at the
    // position it posted. While playing, a drag's steps only remember where
    // the user is dragging (the bar goes back to the play time) and the
    // release seeks there.
    void OnSeekBar(bool released, int positionMs);
    // The sound follows the selected cell within the slot's channels.
    int GetSoundChannel() const;

    // ----- Timer 20, ends and notices -----
    // The position tick: seek bar, bar texts and the event panel's time.
    void OnTick();
    bool IsTicking() const { return tickTimer_.isActive(); }
    void OnFileEnd();
    void OnInitDraw(int channel);
    LRESULT OnChannelRecord(WPARAM kind, LPARAM value);

    // Timer 21: hides the preview window (nothing starts the timer).
    void OnHoverTimer();

    // ----- Skip workers -----
    bool IsSkipWorkerRunning() const;
    void StopSkipWorkers();
    // One step of a skip worker, on the GUI thread; steps of another
    // generation than the current run's are dropped.
    void OnSkipStep(WPARAM k, LPARAM generation);
    // Starts a run of skip steps from the current position with a new
    // generation, which the worker tags its steps with; returns it.
    LPARAM BeginSkipRun(wall::SkipDirection direction, int stepSeconds);

    CDlgCtrlBar* CtrlBar() const { return ctrlBar_.get(); }
    CAVPlayer& Player() { return player_; }
    CArrangeWindow& Arrange() { return arrange_; }
    int DrawHandle() const { return drawHandle_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Switches the channel's sound on and gives the no-device notice its one run.
    void PlaySoundOf(int channel);

    // What the end callback is given: a weak handle to the wall and the
    // session it belongs to, so that an end posted by a closed session is
    // dropped.
    struct EndContext {
        MessageTarget target;
        uint64_t session = 0;
    };

    // Engine callbacks: the display callback's context is the wall (cells
    // outlive the player's session), the end callback's the open session's
    // EndContext, kept until the next open.
    static void DisplayCallBack(int channel, QPainter* painter, int width, int height, int, int, int, int,
                                int mirrored, void* context);
    static void EndCallBack(int reason, void* context);

    void CreateCells();
    void CreateControlBar();
    void LayoutChildren();
    void RegisterMessages();
    int OpenEntry(const ZIDERO_FILE_GROUP& entry, bool play);
    void UpdatePauseButton();
    void UpdateBackButton();
    void UpdateSoundButton();
    void UpdateRateAfterChange(int operationCode);
    // Timer 20 runs while an open slot is not paused.
    void KeepTicking();
    void SeekTo(int positionMs, bool writeRow);
    // The bar, the status panel's time and the host's texts at the position;
    // `jumped` unless play ran on to it.
    void ShowPosition(int positionMs, bool jumped = true);
    // Paused, the texts show the position of the picture that stays.
    void ShowPausedPosition();
    // The channel's picture on screen as the engine writes it (JPEG bytes);
    // empty when it cannot be taken.
    std::string CapturePicture(int channel);
    void StartSkipWorker(wall::SkipDirection direction);
    std::vector<std::wstring> CaptureReportPictures();
    // A new temporary bitmap path and whether the picture was written there.
    std::wstring CaptureToTemp(int channel, bool* captured);
    void WriteRow(int code, bool withName);
    int EntryChannelCount() const;
    const ZIDERO_FILE_GROUP* CurrentGroup() const;

    // Forward and backward; stopped and joined before anything else goes.
    std::array<std::unique_ptr<wall::CSkipWorker>, 2> skipWorkers_;
    wall::SkipRun skipRun_;

    std::array<std::unique_ptr<CWndVideo>, kCellCount> cells_;
    std::unique_ptr<CDlgCtrlBar> ctrlBar_;  // the wall's child unless it floats
    CArrangeWindow arrange_;
    std::array<int, kCellCount> mirror_{};
    std::array<int, kCellCount> zoomed_{};
    int selectedCell_ = 0;
    bool barFloating_ = false;
    bool soundOn_ = true;
    std::function<void()> noSoundDevice_;
    std::optional<int> dragTargetMs_;  // where a drag while playing points

    ZIDERO_TERMINAL_INFO terminalInfo_{};
    ZIDERO_FILE_INFO fileInfo_{};
    PublishedSlots slots_ = FoundSlots::Publish({});
    // The entries of slots_.
    FoundSlotList fileList_ = EntriesOf(slots_);
    int currentIndex_ = 0;
    QString longitudeText_;
    QString latitudeText_;
    int speed_ = 0;
    int speedUnit_ = 0;
    int compassSector_ = 0;
    int drawHandle_ = 0;
    int rememberedRate_ = 0;
    int shownSecond_ = -1;  // of the position the texts show
    std::unique_ptr<CVideoHoverWnd> hoverWindow_;
    ZIDERO_GPS_INFO gpsInfo_{};
    ZIDERO_EXTRA_INFO extraInfo_{};
    uint16_t auxValue_ = 0;

    VideoWallHost* host_ = nullptr;
    VideoWallTools tools_;
    QTimer tickTimer_;
    QTimer hoverTimer_;
    uint64_t session_ = 0;  // counts opens and stops
    std::unique_ptr<EndContext> endContext_;
    // Declared last, destroyed first: the session ends before the cells go.
    CAVPlayer player_;
};
