/*
 * Plays one recording at a time from a slot list, channel i of it in cell i of a grid, and keeps
 * the control bar, the status panel and the host in step. Bar clicks, seeks, skip steps and player
 * notices arrive as messages, which RegisterMessages maps to methods. The ways to start a
 * recording (by index, path, time or channel record) meet in PlayFileByIndex, and OpenEntry then
 * sets up the session. While it runs, OnTick reads the player's position and ShowPosition passes
 * it on, until OnFileEnd moves to a neighbouring entry. currentIndex_ and fileList_ tell which
 * entry the channel checks refer to, and session_ tells a current end notice from an old one.
 */
#include "workspace/wall/dlg_video.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "app/language.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/setting.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/time_helpers.h"
#include "foundation/time_format.h"
#include "outside/ovisk/include/avshow.h"
#include "platform/core/codec.h"
#include "platform/gui/window_helpers.h"
#include "ui/popups/app_message_box.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/layout/dialog_close_keys.h"
#include "ui/skin/static_progress.h"
#include "ui/layout/toolkit_messages.h"
#include "ui/skin/wait_cursor.h"
#include "ui/skin/wnd_event.h"
#include "ui/skin/wnd_static_io.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/wall/osd_texts.h"
#include "workspace/base/player_messages.h"
#include "workspace/wall/slot_lookup.h"
#include "workspace/wall/terminal_texts.h"
#include "workspace/wall/video_hover_wnd.h"
#include "workspace/wall/video_wall_host.h"
#include "workspace/wall/wall_lamps.h"
#include "workspace/wall/wnd_video.h"

namespace {

constexpr int kOpenFailedText = 10501;
constexpr int kDrawRepaintMs = 40;
constexpr int kDrawQueueDepth = 30;
constexpr int kChannelRecordIndex = 1033;
constexpr int kChannelRecordTime = 1034;

// A channel path of the recordings as wide text, read up to its own field.
std::wstring ChannelPathText(const ZIDERO_FILE_GROUP& group, int index) {
    const char* field = group.paths[index];
    // strnlen stops at the field size, so a path that fills its field without a terminating zero
    // does not run on into the next channel's path.
    return core::DecodeText(core::GetAnsiCodePage(), std::string_view(field, strnlen(field, sizeof group.paths[0])));
}

}  // namespace

CDlgVideo::CDlgVideo(QWidget* parent) : QWidget(parent), MessageReceiver(this) {
    setFocusPolicy(Qt::StrongFocus);
    tickTimer_.setInterval(kTickMs);
    QObject::connect(&tickTimer_, &QTimer::timeout, this, [this] { OnTick(); });
    hoverTimer_.setInterval(CVideoHoverWnd::kHideDelayMs);
    QObject::connect(&hoverTimer_, &QTimer::timeout, this, [this] { OnHoverTimer(); });
    hoverWindow_ = std::make_unique<CVideoHoverWnd>();
    for (auto& worker : skipWorkers_) worker = std::make_unique<wall::CSkipWorker>(Target());
    RegisterMessages();
    CreateCells();
    // DWInitDraw needs the handle that DWOpenDraw fills in. The handle stays open for the life of
    // the wall and is closed after the player.
    AVSHOW_DWOpenDraw(&drawHandle_);
    AVSHOW_DWInitDraw(drawHandle_, kDrawRepaintMs, kDrawQueueDepth);
}

CDlgVideo::~CDlgVideo() {
    // Workers first, then the session, then the drawing handle; the cells
    // and the bar go with the members after that.
    StopSkipWorkers();
    tickTimer_.stop();
    player_.Close();
    hoverWindow_->close();
    AVSHOW_DWCloseDraw(drawHandle_);
}

void CDlgVideo::RegisterMessages() {
    OnMessage(WM_PLAYER_CTRLBAR_CMD, [this](AppMessage& m) { return OnCtrlBarCommand(int(m.WParam())); });
    OnMessage(WM_PLAYER_INIT_DRAW, [this](AppMessage& m) -> LRESULT {
        OnInitDraw(int(m.WParam()));
        return 0;
    });
    OnMessage(WM_PLAYER_FILE_END, [this](AppMessage& m) -> LRESULT {
        // lParam names the session that ended; a later open or stop made it stale.
        if (uint64_t(m.LParam()) == session_ && player_.IsOpen()) OnFileEnd();
        return 0;
    });
    OnMessage(WM_PLAYER_CHANNELRECORD,
              [this](AppMessage& m) { return OnChannelRecord(m.WParam(), m.LParam()); });
    // The two seek messages differ in the flag given to OnSeekBar: true once the bar has been set,
    // false while it is still moving. The volume bar sends the same messages under its own id, and
    // OnVolume is not handed the value.
    OnMessage(WM_PROGRESS_SEEKED, [this](AppMessage& m) -> LRESULT {
        if (m.WParam() == CDlgCtrlBar::kSeekBar) OnSeekBar(true, int(m.LParam()));
        if (m.WParam() == CDlgCtrlBar::kVolumeBar) OnVolume();
        return 0;
    });
    OnMessage(WM_PROGRESS_SEEKING, [this](AppMessage& m) -> LRESULT {
        if (m.WParam() == CDlgCtrlBar::kSeekBar) OnSeekBar(false, int(m.LParam()));
        if (m.WParam() == CDlgCtrlBar::kVolumeBar) OnVolume();
        return 0;
    });
    // Hover notices from the bars are answered with 0 and have no other effect.
    OnMessage(WM_PROGRESS_HOVER, [](AppMessage&) -> LRESULT { return 0; });
    OnMessage(WM_PLAYER_SKIP_STEP, [this](AppMessage& m) -> LRESULT {
        OnSkipStep(m.WParam(), m.LParam());
        return 0;
    });
    // The payload is checked by type. A message without a VideoParamRecord changes nothing, yet is
    // still answered with 1.
    OnMessage(WM_PLAYER_APPLY_VIDEOPARAM, [this](AppMessage& m) -> LRESULT {
        if (const VideoParamRecord* record = m.Payload<VideoParamRecord>()) {
            player_.SetVideoSHParam(record->channels, record->colour);
        }
        return 1;
    });
}

// The order matters: the cells must be in arrange_ before the stored layout can place them, and
// the bar comes last because its LayoutChildren call arranges the cells again. The index given to
// a cell is also its channel number and its offset from kFirstCellId.
void CDlgVideo::CreateCells() {
    for (int i = 0; i < kCellCount; ++i) {
        cells_[i] = std::make_unique<CWndVideo>(i, this, this);
        SetDlgCtrlID(cells_[i].get(), kFirstCellId + i);
        cells_[i]->SetSelected(false);
        cells_[i]->show();
        arrange_.AddWindow(cells_[i].get(), false);
    }
    cells_[selectedCell_]->SetSelected(true);
    ApplyStoredLayout();
    CreateControlBar();
}

void CDlgVideo::CreateControlBar() {
    ctrlBar_ = std::make_unique<CDlgCtrlBar>(this);
    ctrlBar_->SetOwner(this);
    ctrlBar_->SetNotifyWnd(Target());
    // The seek and volume bars report straight to the wall, not by way of the control bar.
    // RegisterMessages tells them apart by the control id in wParam.
    ctrlBar_->SeekBar()->SetNotifyWnd(Target());
    ctrlBar_->SeekBar()->SetPeerWnd(this);
    ctrlBar_->VolumeBar()->SetNotifyWnd(Target());
    ctrlBar_->SeekBar()->SetRange(0, player_.GetTotalTime());
    // Blinking is enabled for the two turn lamps; SetLamps later sets their states together with
    // the other three.
    ctrlBar_->Lamp(CDlgCtrlBar::kLampLeft)->SetBlinkEnabled(true);
    ctrlBar_->Lamp(CDlgCtrlBar::kLampRight)->SetBlinkEnabled(true);
    ctrlBar_->show();
    LayoutChildren();
}

// The host is kept as a plain pointer and tested only for null, so it has to outlive its use here
// or be taken back with SetHost(nullptr). Without a host the cells get no main window and an empty
// background picture.
void CDlgVideo::SetHost(VideoWallHost* host) {
    host_ = host;
    QImage background;
    if (host != nullptr) {
        // A single pixel in the host's background colour is the whole picture handed to the views.
        background = QImage(1, 1, QImage::Format_RGB32);
        background.fill(host->VideoBackground());
    }
    for (auto& cell : cells_) {
        cell->SetMainWindow(host != nullptr ? window() : nullptr);
        cell->View()->setBackgroundPicture(background);
    }
}

// ----- Layout -----

RECT CDlgVideo::GetVideoRect() const {
    RECT r = gui::ClientRect(this);
    r.left += kVideoInset;
    r.top += kVideoInset;
    r.right -= kVideoInset;
    r.bottom -= kVideoInset;
    if (!barFloating_) r.bottom -= kBarReserve;
    return r;
}

// Besides arranging the cells this stores the mode as the user's setting. OpenEntry comes through
// here too, so opening a recording replaces the stored layout with the one for its channel count.
// The player is told last, when the cells have their new sizes.
void CDlgVideo::SetLayout(int mode) {
    arrange_.Arrange(GetVideoRect(), mode, CArrangeWindow::kShow, true, false, 0, 0);
    CSetting::GetInstance()->SetWndNum(mode);
    player_.AdjustedWnd();
}

void CDlgVideo::SetLayoutForChannels(int channels) { SetLayout(ModeForChannelCount(channels)); }

void CDlgVideo::ApplyStoredLayout() { SetLayout(CSetting::GetInstance()->GetWndNum()); }

void CDlgVideo::LayoutChildren() {
    // The bar is created after the cells, so until then there is nothing to lay out here.
    if (!ctrlBar_) return;
    arrange_.Resize(GetVideoRect(), CArrangeWindow::kShow);
    player_.AdjustedWnd();
    const RECT client = gui::ClientRect(this);
    // The inset is taken off the width twice, once for each side, which keeps the bar centred.
    const QRect bar(client.left + kBarInset, client.bottom - kBarHeight - kBarBottomGap,
                    client.right - client.left - 2 * kBarInset, kBarHeight);
    // Floating, the frameless bar is placed in screen coordinates.
    const QPoint at = barFloating_ ? mapToGlobal(bar.topLeft()) : bar.topLeft();
    gui::MoveWindow(ctrlBar_.get(), at.x(), at.y(), bar.width(), bar.height());
}

void CDlgVideo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void CDlgVideo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutChildren();
}

// A floating bar is positioned in screen coordinates and does not travel with its parent, so it
// has to be placed again when the wall moves.
void CDlgVideo::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    LayoutChildren();
}

void CDlgVideo::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc do not close the wall.
    if (!TakeDialogCloseKey(event)) QWidget::keyPressEvent(event);
}

// ----- The slot list and playing -----

void CDlgVideo::SetFileList(const std::vector<RecordFileEntry>& list) { SetFileList(FoundSlots::Publish(list)); }

void CDlgVideo::SetFileList(PublishedSlots found) {
    // A null publication is turned into an empty list, so the code that reads fileList_ needs no
    // null test. With an empty list the index 0 set below names no entry, and CurrentGroup returns
    // null.
    slots_ = found ? std::move(found) : FoundSlots::Publish({});
    fileList_ = EntriesOf(slots_);
    currentIndex_ = 0;
    // The bar shows no range of a recording that is no longer listed.
    if (fileList_->empty()) ctrlBar_->ClearFileTime();
}

void CDlgVideo::SetOpenParam(const PlayOpenParam& param) { player_.SetOpenParam(param); }

// The pointer leads into the current list. Do not keep it across SetFileList, which may release
// that list.
const ZIDERO_FILE_GROUP* CDlgVideo::CurrentGroup() const {
    if (currentIndex_ < 0 || size_t(currentIndex_) >= fileList_->size()) return nullptr;
    return &(*fileList_)[size_t(currentIndex_)].group;
}

int CDlgVideo::EntryChannelCount() const {
    const ZIDERO_FILE_GROUP* group = CurrentGroup();
    // The count is limited before it is narrowed to int: a damaged count of 4000000000 gives
    // kCellCount, not a negative number. Callers may therefore use any channel below the result as
    // a cell index.
    return group != nullptr ? int(std::min<uint32_t>(group->count, kCellCount)) : 0;
}

std::wstring CDlgVideo::GetCurrentFileName() const {
    const ZIDERO_FILE_GROUP* group = CurrentGroup();
    return group != nullptr ? ChannelPathText(*group, 0) : std::wstring();
}

// Returns 1 when the entry was opened and 0 for an index outside the list or a failed open. The
// picker selection and the operation log entry follow an attempted open whatever its result.
int CDlgVideo::PlayFileByIndex(int index, bool play) {
    CLog::Write(CLog::GetInstance(), 2, "CDlgVideo::PlayFileByIndex enter nFileIndex=%d, bplayer=%d", index,
                int(play));
    if (index < 0 || size_t(index) >= fileList_->size()) {
        CLog::Write(CLog::GetInstance(), 2, "CDlgVideo::PlayFileByIndex leave");
        return 0;
    }
    // Set before the open because EntryChannelCount looks the entry up through it. It stays on the
    // new entry when the open fails.
    currentIndex_ = index;
    // A copy, so that the entry stays valid even if SetFileList replaces the list while OpenEntry
    // is running.
    const ZIDERO_FILE_GROUP entry = (*fileList_)[size_t(index)].group;
    const int result = OpenEntry(entry, play);
    CLog::Write(CLog::GetInstance(), 2, "CDlgVideo::PlayFileByIndex opened=%d", result);
    ctrlBar_->UpdateRateText();
    if (host_ != nullptr) host_->SelectPickerItem(currentIndex_);
    WriteOperationLog(kOpPlayTimeSlot, ChannelPathText(entry, 0).c_str());
    CLog::Write(CLog::GetInstance(), 2, "CDlgVideo::PlayFileByIndex leave");
    return result;
}

// Ends the running playback, opens the entry and connects the new session to the cells, the bar,
// the panel and the host. With play false the session is left open without starting playback or
// the tick timer. The old playback is stopped before the entry is checked, so a refused entry does
// not leave it running.
int CDlgVideo::OpenEntry(const ZIDERO_FILE_GROUP& entry, bool play) {
    WaitCursor waitCursor;
    StopPlay();
    // The count comes from the recordings and indexes the cells.
    if (entry.count > kCellCount) {
        CLog::Write(CLog::GetInstance(), 2, "CDlgVideo::OpenEntry: %u channels, at most %d can be shown",
                    entry.count, kCellCount);
        AppMessageBox(CLanguage::GetString(kOpenFailedText), MB_OK);
        return 0;
    }
    const int count = int(entry.count);
    AvView views[kCellCount]{};
    for (int i = 0; i < count; ++i) views[i] = cells_[i]->View();
    // The layout is set before the open, so the cells are already arranged when the player
    // receives their views.
    SetLayoutForChannels(count);

    const int status = player_.Open(entry.paths, entry.channel, views, count, 0, true);
    if (status != 0) {
        // Status 2 also counts as a failed open, but shows no message.
        if (status != 2) AppMessageBox(CLanguage::GetString(kOpenFailedText), MB_OK);
        return 0;
    }
    // Raised only after a successful open. The end context below carries this number, so an end
    // notice still queued from an earlier session no longer matches.
    ++session_;
    extraInfo_ = {};
    auxValue_ = 0;
    player_.SetMsgInitDraw(this, WM_PLAYER_INIT_DRAW);
    fileInfo_ = {};
    terminalInfo_ = {};
    player_.GetFileInfo(&fileInfo_);
    player_.GetTerminalInfo(&terminalInfo_);
    if (CWndEvent* panel = host_ != nullptr ? host_->StatusPanel() : nullptr) {
        const auto [first, second] = wall::TerminalPanelTexts(terminalInfo_);
        panel->SetInfoTexts(QString::fromStdWString(first), QString::fromStdWString(second));
        SYSTEMTIME at{};
        panel->SetDateTime(*SystemTimeAddSecondsFt(&at, fileInfo_.start, player_.GetPlayTime() / 1000));
    }
    if (host_ != nullptr) host_->ShowFirstPosition(player_);
    ShowTerminalOsd();

    player_.SetDisplayCallBack(this, &CDlgVideo::DisplayCallBack);
    AVPLAY_DATA_CALLBACK data = host_ != nullptr ? host_->DataCallback() : nullptr;
    // The host is passed as context only together with its callback; without one both are null.
    player_.SetBFrameCallBack(data != nullptr ? static_cast<void*>(host_) : nullptr, data);
    // The previous context is no longer read: its session is closed.
    endContext_ = std::make_unique<EndContext>(EndContext{Target(), session_});
    player_.SetEndCallBack(endContext_.get(), &CDlgVideo::EndCallBack);

    ctrlBar_->SeekBar()->SetRange(0, player_.GetTotalTime());
    ctrlBar_->SeekBar()->SetPos(0);
    if (play) {
        player_.Play();
        // The rate is applied again for each opened recording, so the remembered rate carries over
        // from one entry to the next.
        player_.SetPlayRate(rememberedRate_);
    }
    ctrlBar_->VolumeBar()->SetPos(50);
    SetSound(true);
    UpdateSoundButton();
    if (play) tickTimer_.start();
    // The mirror flags are kept in the wall, not in the session, so the player has to be given
    // them again for each channel shown.
    for (int i = 0; i < count; ++i) {
        cells_[i]->View()->SetZoomDrawEnabled(true);
        player_.SetMirrorMode(i, mirror_[i]);
    }
    if (play) UpdatePauseButton();
    // The duration is cut to whole seconds: 90500 ms is passed as 90.
    ctrlBar_->SetFileTime(fileInfo_.start, int(fileInfo_.durationMs / 1000));
    if (host_ != nullptr) host_->OnFileOpened(fileInfo_, entry);
    return 1;
}

// The list holds paths as ANSI bytes in fields of limited size, so the name is converted and cut
// to MAX_PATH - 1 bytes, which is 259, before it is compared. An index outside the list is turned
// down by PlayFileByIndex.
int CDlgVideo::PlayFileByName(const QString& path) {
    if (path.isEmpty()) return 0;
    std::string bytes = core::EncodeText(core::GetAnsiCodePage(), path.toStdWString());
    if (bytes.size() >= MAX_PATH) bytes.resize(MAX_PATH - 1);
    return PlayFileByIndex(wall::FindSlotByPath(*fileList_, bytes), true);
}

// Finds the slot for the time, opens it from its start and then moves on to the offset. An offset
// of 90 seconds becomes a seek to 90000 ms. ShowPosition is called at once, so the displays do not
// wait for the next tick.
int CDlgVideo::PlayAtTime(int64_t localTime) {
    const std::optional<wall::SlotAtTime> slot = wall::FindSlotAtTime(*fileList_, localTime);
    if (!slot) return 0;
    const int result = PlayFileByIndex(slot->index, true);
    if (result != 0 && slot->offsetSeconds > 0) {
        player_.SetPlayTime(int(slot->offsetSeconds * 1000));
        ShowPosition(int(slot->offsetSeconds * 1000));
    }
    return result;
}

int CDlgVideo::PlayAtSystemTime(const SYSTEMTIME& localTime) { return PlayAtTime(SystemTimeToTimeT(localTime)); }

// Both kinds start playing at once: one names a list index, the other a local time in seconds.
// Other kinds are ignored, and the answer is 0 whether or not anything was opened.
LRESULT CDlgVideo::OnChannelRecord(WPARAM kind, LPARAM value) {
    if (kind == kChannelRecordIndex) {
        // Checked before narrowing, so that no far index wraps into the list.
        if (value >= 0 && size_t(value) < fileList_->size()) PlayFileByIndex(int(value), true);
    } else if (kind == kChannelRecordTime) {
        PlayAtTime(int64_t(value));
    }
    return 0;
}

bool CDlgVideo::IsOpen() const { return player_.IsOpen(); }
int CDlgVideo::GetPlayTime() const { return player_.GetPlayTime(); }
int CDlgVideo::GetPlayRate() const { return player_.GetPlayRate(); }
void CDlgVideo::GetFileInfo(ZIDERO_FILE_INFO* out) const { *out = fileInfo_; }
void CDlgVideo::GetTerminalInfo(ZIDERO_TERMINAL_INFO* out) const { *out = terminalInfo_; }

CWndVideo* CDlgVideo::GetCell(int index) const {
    return index >= 0 && index < kCellCount ? cells_[index].get() : nullptr;
}

// The hook is optional; when it is not set, no conversion counts as running.
bool CDlgVideo::IsConverting() const { return tools_.isConverting && tools_.isConverting(); }

// ----- Ticks, ends and notices -----

void CDlgVideo::ShowPosition(int positionMs, bool jumped) {
    shownSecond_ = positionMs / 1000;
    ctrlBar_->SeekBar()->SetPos(positionMs);
    ctrlBar_->SetPlayTime(positionMs / 1000);
    if (CWndEvent* panel = host_ != nullptr ? host_->StatusPanel() : nullptr) {
        SYSTEMTIME at{};
        panel->SetDateTime(*SystemTimeAddSecondsFt(&at, fileInfo_.start, positionMs / 1000));
    }
    if (host_ != nullptr) host_->ShowPlayPosition(player_, positionMs, jumped);
}

void CDlgVideo::OnTick() {
    if (!player_.IsOpen() || player_.IsPaused()) return;
    const int positionMs = player_.GetPlayTime();
    // The displays are refreshed once the whole second changes. From 61500 to 61900 both give 61
    // and nothing is done; 62010 gives 62 and is shown. The false marks normal running, not a
    // jump.
    if (positionMs / 1000 != shownSecond_) ShowPosition(positionMs, false);
}

// OnTick skips a paused player, so a position changed during a pause has to be shown through this
// call.
void CDlgVideo::ShowPausedPosition() {
    if (player_.IsOpen() && player_.IsPaused()) ShowPosition(player_.GetPlayTime());
}

// Goes on to the neighbouring entry in the direction of play. With three entries, forward play
// goes from index 1 to 2 and stops after 2; reverse play goes from 1 to 0 and stops after 0. At
// either end of the list the position returns to zero.
void CDlgVideo::OnFileEnd() {
    if (player_.IsReverse()) {
        if (currentIndex_ == 0) {
            StopPlay();
            ShowPosition(0);
            return;
        }
        PlayFileByIndex(currentIndex_ - 1, true);
        return;
    }
    player_.ClearSeekFlag();
    StopPlay();
    ShowPosition(0);
    // One is added to the index rather than taken from the size, because the size is unsigned and
    // would wrap on an empty list.
    if (size_t(currentIndex_) + 1 >= fileList_->size()) return;
    PlayFileByIndex(currentIndex_ + 1, true);
}

// The notice comes as a message, so the session may have closed or changed by now; the open state
// and the channel are checked again. If the player gives no usable size, the default size is used
// so that the cell still gets valid proportions.
void CDlgVideo::OnInitDraw(int channel) {
    if (!player_.IsOpen() || channel < 0 || channel >= EntryChannelCount()) return;
    int width = 0;
    int height = 0;
    player_.GetVideoSize(channel, &width, &height);
    if (width <= 0 || height <= 0) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    cells_[channel]->SetSourceSize(width, height);
    player_.AdjustedWnd();
}

void CDlgVideo::DisplayCallBack(int channel, QPainter* painter, int width, int height, int, int, int, int,
                                int mirrored, void* context) {
    auto* wall = static_cast<CDlgVideo*>(context);
    // The channel indexes cells_, so it is checked against the array size. The context is the wall
    // itself, as registered in OpenEntry.
    if (wall == nullptr || channel < 0 || channel >= kCellCount) return;
    wall->cells_[channel]->View()->DrawZoomRect(painter, width, height, mirrored != 0);
}

// Only posts a message, so the next recording is not opened from inside the player's own callback.
// The session number travels along for the check in RegisterMessages.
void CDlgVideo::EndCallBack(int reason, void* context) {
    const auto* end = static_cast<const EndContext*>(context);
    if (end != nullptr) PostAppMessage(end->target, WM_PLAYER_FILE_END, WPARAM(reason), LPARAM(end->session));
}

// ----- Texts on the picture and lamps -----

void CDlgVideo::ShowTerminalOsd() {
    if (!player_.IsOpen()) return;
    const CSetting& setting = *CSetting::GetInstance();
    wall::ShowOnEveryChannel(player_, wall::TerminalOsdPlace(setting),
                             wall::TerminalOsdText(terminalInfo_, setting.GetDriverOsd() != 0));
}

void CDlgVideo::ShowInputOsd(const ZIDERO_EXTRA_INFO&) {
    wall::ShowOnEveryChannel(player_, wall::InputOsdPlace(*CSetting::GetInstance()), wall::kInputOsdText);
}

void CDlgVideo::SetGpsText(const QString& longitudeText, const QString& latitudeText, int) {
    // The letters follow the signs of the texts, not the heading.
    longitudeText_ = longitudeText;
    latitudeText_ = latitudeText;
    const CSetting& setting = *CSetting::GetInstance();
    // The texts are stored before this test, so they are kept even when nothing is drawn. Drawing
    // needs the setting to be on and GetGpsInfo to return 0.
    if (setting.GetShowGps() == 0 || player_.GetGpsInfo() != 0) return;
    wall::ShowOnEveryChannel(player_, wall::GpsOsdPlace(setting),
                             wall::GpsOsdText(longitudeText.toStdWString(), latitudeText.toStdWString()));
}

void CDlgVideo::OnHoverTimer() {
    // The timer repeats by default; stopping it here makes each start lead to a single call.
    hoverTimer_.stop();
    hoverWindow_->OnHideTimer();
}

void CDlgVideo::SetLamps(const ZIDERO_EXTRA_INFO& extra) {
    extraInfo_ = extra;
    const wall::LampStates lamps = wall::LampStatesOf(extra);
    ctrlBar_->Lamp(CDlgCtrlBar::kLampAlarm1)->SetState(lamps.alarm1);
    ctrlBar_->Lamp(CDlgCtrlBar::kLampAlarm2)->SetState(lamps.alarm2);
    ctrlBar_->Lamp(CDlgCtrlBar::kLampBrake)->SetState(lamps.brake);
    ctrlBar_->Lamp(CDlgCtrlBar::kLampLeft)->SetState(lamps.leftTurn);
    ctrlBar_->Lamp(CDlgCtrlBar::kLampRight)->SetState(lamps.rightTurn);
}

// ----- Cells -----

void CDlgVideo::SelectCell(int index) {
    if (index < 0 || index >= kCellCount || index == selectedCell_) return;
    cells_[selectedCell_]->SetSelected(false);
    cells_[index]->SetSelected(true);
    selectedCell_ = index;
    if (player_.IsOpen() && soundOn_) PlaySoundOf(index);
}

void CDlgVideo::ToggleSingleCell(int index) {
    if (index < 0 || index >= kCellCount) return;
    // arrange_ knows the cells in the order in which CreateCells added them, so the cell index can
    // be passed on unchanged.
    arrange_.ToggleSingle(index);
    if (index != selectedCell_) {
        cells_[selectedCell_]->SetSelected(false);
        cells_[index]->SetSelected(true);
        selectedCell_ = index;
    }
    player_.AdjustedWnd();
}

// Switches between the part given by rect and the whole picture. With the flag at 0 the rectangle
// is applied and the flag becomes 1; the next call ignores its rect, passes null to show
// everything and returns the flag to 0. Drawing a zoom rectangle is enabled only while the whole
// picture is shown.
void CDlgVideo::ToggleZoom(int channel, const RECT& rect) {
    if (!player_.IsOpen() || channel < 0 || channel >= kCellCount) return;
    if (zoomed_[channel] == 1) {
        cells_[channel]->View()->SetZoomDrawEnabled(true);
        player_.SetPlayRect(channel, nullptr);
    } else {
        cells_[channel]->View()->SetZoomDrawEnabled(false);
        player_.SetPlayRect(channel, &rect);
    }
    zoomed_[channel] = zoomed_[channel] == 1 ? 0 : 1;
}

// The views are laid out inside their cells first, because the player then adjusts to the new view
// sizes.
void CDlgVideo::RelayoutCells() {
    for (auto& cell : cells_) cell->LayoutView();
    player_.AdjustedWnd();
}

void CDlgVideo::ClearCells() {
    for (auto& cell : cells_) {
        cell->View()->SetZoomDrawEnabled(false);
        cell->update();
        cell->View()->update();
    }
}

void CDlgVideo::ToggleMirror(int channel) {
    if (!player_.IsOpen() || channel < 0 || channel >= kCellCount) return;
    mirror_[channel] = mirror_[channel] == 1 ? 0 : 1;
    player_.SetMirrorMode(channel, mirror_[channel]);
}

// Looks only at the channels of the current entry, so flags left on unused cells do not count. An
// entry without channels gives true.
bool CDlgVideo::IsAllMirrored() const {
    if (!player_.IsOpen()) return false;
    const int count = EntryChannelCount();
    return std::all_of(mirror_.begin(), mirror_.begin() + count, [](int on) { return on == 1; });
}

void CDlgVideo::ToggleMirrorAll() {
    if (!player_.IsOpen()) return;
    // Decided once before the loop, since the loop changes the flags being tested. Flags 1, 0, 1,
    // 1 are not all set, so all four become 1; the next call turns all four off.
    const int on = IsAllMirrored() ? 0 : 1;
    for (int c = 0; c < EntryChannelCount(); ++c) {
        mirror_[c] = on;
        player_.SetMirrorMode(c, on);
    }
}

bool CDlgVideo::IsMirrored(int channel) const {
    return channel >= 0 && channel < kCellCount && mirror_[channel] == 1;
}

// These numbers are layout modes that SetLayout also writes to the settings and ApplyStoredLayout
// reads back. Changing one would alter what an already stored value means.
void CDlgVideo::SetSplit1() { SetLayout(10); }
void CDlgVideo::SetSplit2() { SetLayout(81); }
void CDlgVideo::SetSplit4() { SetLayout(20); }
void CDlgVideo::SetSplit4B() { SetLayout(21); }
void CDlgVideo::SetSplit9() { SetLayout(30); }

void CDlgVideo::ShowSettings() {
    // The hook may be unset. The text is drawn again only when the hook returns true.
    if (tools_.showSettings && tools_.showSettings()) ShowTerminalOsd();
}

void CDlgVideo::ToggleFullScreen() {
    if (host_ != nullptr) host_->ToggleFullScreen();
}
