// The wall's commands: play, pause, direction and stop, the bar's buttons,
// sound and volume, seeking and the jump to a time of day, the snapshot,
// the tool dialogs and full screen.
#include "app/search/record_file_entry.h"
#include "workspace/wall/dlg_video.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/setting.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/temp_files.h"
#include "platform/core/atomic_file.h"
#include "platform/core/clock.h"
#include "platform/core/fd_io.h"
#include "platform/gui/file_text.h"
#include "platform/gui/window_helpers.h"
#include "ui/skin/static_progress.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/wall/snapshot_name.h"
#include "workspace/wall/video_wall_host.h"

namespace {

// Wraps a second of the day that runs past midnight: a slot that starts at 23:59:30 (86370), 45
// seconds in, gives 86415 % 86400 = 15.
constexpr int kSecondsPerDay = 24 * 3600;

// The date is dropped, so 08:30:15 gives 30615 on whichever day.
int SecondOfDay(const SYSTEMTIME& time) { return time.wHour * 3600 + time.wMinute * 60 + time.wSecond; }

}  // namespace

// The temporary name string lives until the full expression ends, so the pointer into it holds for
// the length of the call but not after it.
void CDlgVideo::WriteRow(int code, bool withName) {
    WriteOperationLog(code, withName ? GetCurrentFileName().c_str() : nullptr);
}

// Runs on the GUI thread. Where a row is written here it follows the action; sound, rate, seek and
// jump write theirs in their own methods. An unknown id is ignored, and the result is 0 in every
// case.
LRESULT CDlgVideo::OnCtrlBarCommand(int id) {
    switch (id) {
    case CDlgCtrlBar::kPlay: PlayPause(); break;
    case CDlgCtrlBar::kStop:
        // StopPlay does not touch the skip workers, so they are stopped here first.
        StopSkipWorkers();
        StopPlay();
        // StopPlay leaves currentIndex_ alone, so the row can still name the slot that was
        // playing.
        WriteRow(kOpStop, true);
        break;
    case CDlgCtrlBar::kFullScreen:
        ToggleFullScreen();
        WriteRow(kOpFullScreen, false);
        break;
    case CDlgCtrlBar::kConvert:
        // Tested before the call because ShowConvert stops play first and then calls the hook
        // untested. Without a hook, play goes on and no row is written.
        if (!tools_.showConvert) break;
        ShowConvert();
        WriteRow(kOpConvertAvi, true);
        break;
    case CDlgCtrlBar::kCapture:
        Snapshot();
        WriteRow(kOpSnapshot, true);
        break;
    case CDlgCtrlBar::kReport:
        if (!tools_.showReport) break;
        ShowReport();
        WriteRow(kOpReport, true);
        break;
    case CDlgCtrlBar::kWnd1:
        SetSplit1();
        WriteRow(kOpOneView, false);
        break;
    case CDlgCtrlBar::kWnd4:
        SetSplit4();
        WriteRow(kOpFourViews, false);
        break;
    case CDlgCtrlBar::kWnd9:
        SetSplit9();
        WriteRow(kOpNineViews, false);
        break;
    case CDlgCtrlBar::kSound: ToggleSound(); break;
    case CDlgCtrlBar::kWnd42:
        SetSplit4B();
        WriteRow(kOpFifthLayout, false);
        break;
    case CDlgCtrlBar::kVideoAdjust: ShowVideoParam(); break;
    case CDlgCtrlBar::kBackward: PlayBackward(); break;
    case CDlgCtrlBar::kForwardSecond: StepForward(); break;
    case CDlgCtrlBar::kWnd2:
        SetSplit2();
        WriteRow(kOpTwoViews, false);
        break;
    case CDlgCtrlBar::kFast:
        player_.Faster();
        UpdateRateAfterChange(kOpFaster);
        break;
    case CDlgCtrlBar::kSlow:
        player_.Slower();
        UpdateRateAfterChange(kOpSlower);
        break;
    case CDlgCtrlBar::kNextSection: PlayNext(); break;
    case CDlgCtrlBar::kPriorSection: PlayPrevious(); break;
    case CDlgCtrlBar::kConvertMany:
        if (!tools_.showMultiConvert) break;
        ShowMultiConvert();
        WriteRow(kOpBatchConvert, true);
        break;
    case kSeekPendingCommand: {
        const int step = ctrlBar_->GetSkipStep();
        // Play goes on in two cases: a step of 0 with no seek pending, or another step with one
        // pending. A step of 5 with none pending stops the slot.
        if ((step == 0 && player_.IsSeekPending()) || (step != 0 && !player_.IsSeekPending())) StopPlay();
        break;
    }
    case CDlgCtrlBar::kJump: JumpToTimeOfDay(); break;
    case CDlgCtrlBar::kSeekFast:
        StartSkipWorker(wall::SkipDirection::Forward);
        UpdatePauseButton();
        break;
    case CDlgCtrlBar::kSeekSlow:
        StartSkipWorker(wall::SkipDirection::Backward);
        UpdatePauseButton();
        break;
    default: break;
    }
    return 0;
}

// The rate is read back from the player after the change, not worked out here, so the remembered
// value is the one the player reports.
void CDlgVideo::UpdateRateAfterChange(int operationCode) {
    rememberedRate_ = player_.GetPlayRate();
    ctrlBar_->UpdateRateText();
    UpdatePauseButton();
    WriteRow(operationCode, true);
}

// ----- Play, pause, direction, stop -----

void CDlgVideo::PlayPause() {
    // Reverse play is not paused here but turned forward: the slot is opened anew and put back to
    // its time. An open forward slot toggles its pause, and a closed wall opens the current slot.
    if (player_.IsReverse()) {
        // Read before the player stops, because the reopened slot starts from its beginning and
        // needs this time put back.
        const int t = player_.GetPlayTime();
        player_.Stop();
        PlayFileByIndex(currentIndex_, true);
        player_.SetPlayTime(t);
        ShowPosition(player_.GetPlayTime());
    } else if (player_.IsOpen()) {
        player_.Pause(player_.IsPaused() ? 0 : 1);
    } else {
        PlayFileByIndex(currentIndex_, true);
    }
    ShowPausedPosition();
    KeepTicking();
    UpdatePauseButton();
    UpdateBackButton();
}

// Unlike PlayPause, turning the direction keeps the slot and its session open. A slot already in
// reverse toggles its pause; a closed wall only has its buttons refreshed.
void CDlgVideo::PlayBackward() {
    if (player_.IsOpen()) {
        if (player_.IsReverse()) {
            player_.Pause(player_.IsPaused() ? 0 : 1);
        } else {
            player_.Pause(1);
            // The same session's context is given again, so the end of reverse play is still taken
            // as an end of the open slot. It is set before reverse play starts.
            player_.SetEndCallBack(endContext_.get(), &CDlgVideo::EndCallBack);
            player_.PlayBack(0);
        }
    }
    ShowPausedPosition();
    KeepTicking();
    UpdatePauseButton();
    UpdateBackButton();
}

// Only starts the timer. QTimer::start on a running timer begins the interval again, so the
// isActive test keeps repeated commands from putting the tick off.
void CDlgVideo::KeepTicking() {
    // A slot that a step or a skip opened unplayed has no tick yet.
    if (player_.IsOpen() && !player_.IsPaused() && !tickTimer_.isActive()) tickTimer_.start();
}

void CDlgVideo::StopPlay() {
    // A second stop changes nothing: neither the session count nor the cells are touched.
    if (!player_.IsOpen()) return;
    tickTimer_.stop();
    player_.Stop();
    player_.Close();
    // The next slot's first tick shows its position, whatever second it is.
    shownSecond_ = -1;
    // An end that the closed session has already posted carries the old number and is dropped.
    ++session_;
    ClearCells();
    // The pause and back buttons are worked out from the player's state, so they are refreshed
    // only after Close.
    UpdatePauseButton();
    UpdateBackButton();
    UpdateSoundButton();
    zoomed_.fill(0);
    if (host_ != nullptr) host_->ClearMapVehicle();
}

// Moves one second on. If the player still reports the old time, as when 20000 stays 20000 instead
// of becoming 21000, the slot is at its end and the next one is opened without playing. At the
// last slot nothing more happens.
void CDlgVideo::StepForward() {
    if (!player_.IsOpen()) return;
    const int t0 = player_.GetPlayTime();
    player_.SetPlayTime(t0 + 1000);
    const int t1 = player_.GetPlayTime();
    ShowPosition(t1);
    if (t1 == t0 && size_t(currentIndex_) + 1 < fileList_->size()) {
        ++currentIndex_;
        OpenEntry((*fileList_)[size_t(currentIndex_)].group, false);
    }
}

void CDlgVideo::PlayNext() {
    // Adding 1 to the index, rather than taking 1 from the size, keeps an empty list from wrapping
    // the unsigned size.
    if (size_t(currentIndex_) + 1 < fileList_->size()) PlayFileByIndex(currentIndex_ + 1, true);
}

void CDlgVideo::PlayPrevious() {
    if (currentIndex_ - 1 >= 0) PlayFileByIndex(currentIndex_ - 1, true);
}

// True means that a click would start forward play, so reverse play counts as well: PlayPause
// turns it forward.
void CDlgVideo::UpdatePauseButton() {
    ctrlBar_->SetPlayButtonState(!player_.IsOpen() || player_.IsReverse() || player_.IsPaused());
}

void CDlgVideo::UpdateBackButton() { ctrlBar_->SetBackButtonState(!player_.IsReverse() || player_.IsPaused()); }

void CDlgVideo::UpdateSoundButton() { ctrlBar_->SetSoundButtonState(soundOn_); }

// ----- Sound -----

int CDlgVideo::GetSoundChannel() const {
    // An empty list sets the limit to 17, so each of the 16 cells passes. With a four-channel
    // slot, selected cell 5 falls back to channel 0.
    const int count = fileList_->empty() ? kCellCount + 1 : EntryChannelCount();
    return selectedCell_ >= 0 && selectedCell_ < count ? selectedCell_ : 0;
}

void CDlgVideo::PlaySoundOf(int channel) {
    player_.PlaySound(channel);
    // The exchange empties the member before the notice runs, so it runs once even if the notice
    // itself leads back here.
    if (noSoundDevice_ && !CAVPlayer::HasSoundDevice()) std::exchange(noSoundDevice_, nullptr)();
}

void CDlgVideo::SetSound(bool on) {
    soundOn_ = on;
    if (on) {
        PlaySoundOf(GetSoundChannel());
    } else {
        player_.StopSound();
    }
}

// The old state is kept because SetSound overwrites soundOn_ and the row needs to know which way
// the switch went. While closed, the setting stays as it was.
void CDlgVideo::ToggleSound() {
    if (!player_.IsOpen()) return;
    const bool wasOn = soundOn_;
    SetSound(!wasOn);
    UpdateSoundButton();
    WriteRow(wasOn ? kOpSoundOff : kOpSoundOn, false);
}

void CDlgVideo::OnVolume() {
    const int volume = ctrlBar_->VolumeBar()->GetPos();
    // The bottom of the bar switches the sound off and returns, so the player is not given a
    // volume of 0 and no row is written.
    if (volume <= 0) {
        SetSound(false);
        UpdateSoundButton();
        return;
    }
    SetSound(true);
    UpdateSoundButton();
    if (player_.IsSoundOff()) PlaySoundOf(GetSoundChannel());
    player_.SetVolume(volume);
    // Each step of a drag is a row.
    WriteRow(kOpVolumeUp, false);
}

// ----- Seeking -----

void CDlgVideo::SeekTo(int positionMs, bool writeRow) {
    player_.SetPlayTime(positionMs);
    // The curves key their points by the second of the day.
    if (host_ != nullptr) host_->TrimTelemetryAfter((SecondOfDay(fileInfo_.start) + positionMs / 1000) % kSecondsPerDay);
    // The texts follow at once: while paused no tick or played frame would
    // move them.
    ShowPosition(positionMs);
    if (writeRow) WriteRow(kOpSeek, false);
}

void CDlgVideo::OnSeekBar(bool released, int positionMs) {
    if (!player_.IsOpen()) {
        // A target left over from a closed slot must not decide the release in the next one.
        dragTargetMs_.reset();
        return;
    }
    // Playing at 10000 and dragged to 50000, the release seeks to 50000 although the bar was put
    // back. A release without a drag step has no target and takes the posted position.
    if (released) {
        // The bar was set back to the play time during the drag; the
        // release seeks where the user dragged to.
        const int target = dragTargetMs_.value_or(positionMs);
        dragTargetMs_.reset();
        SeekTo(target, true);
    } else if (player_.IsPaused()) {
        // A paused drag seeks at each step. A target kept from before the pause would win over the
        // position of the release.
        dragTargetMs_.reset();
        SeekTo(positionMs, true);
    } else {
        dragTargetMs_ = positionMs;
        ctrlBar_->SeekBar()->SetPos(player_.GetPlayTime());
    }
}

void CDlgVideo::JumpToTimeOfDay() {
    ctrlBar_->ReadBack();
    const int target = ctrlBar_->Hour() * 3600 + ctrlBar_->Minute() * 60 + ctrlBar_->Second();
    if (const ZIDERO_FILE_GROUP* current = CurrentGroup()) {
        const int start = SecondOfDay(current->start);
        // The open slot is tried first, so a jump inside it does not reopen it. Both ends count: a
        // start of 36000 and a length of 600000 ms take 36000 to 36600, and 36120 seeks to 120000
        // ms.
        if (player_.IsOpen() && start <= target && target <= start + player_.GetTotalTime() / 1000) {
            player_.SetPlayTime((target - start) * 1000);
            if (host_ != nullptr) host_->TrimTelemetryAfter(target);
            ShowPosition(player_.GetPlayTime());
            WriteRow(kOpSeek, false);
            return;
        }
    }
    // The first slot that holds the time wins, and play goes on unchanged if none does.
    for (size_t j = 0; j < fileList_->size(); ++j) {
        const ZIDERO_FILE_GROUP& entry = (*fileList_)[j].group;
        const int start = SecondOfDay(entry.start);
        // The end is excluded here, so a time at which one slot ends and the next begins opens the
        // next one.
        if (start <= target && int64_t(target) < int64_t(start) + entry.durationMs / 1000) {
            const int offset = target > start ? target - start : 0;
            if (PlayFileByIndex(int(j), true) != 0 && offset > 0) {
                player_.SetPlayTime(offset * 1000);
                ShowPosition(offset * 1000);
            }
            return;
        }
    }
}

// ----- Tools -----

void CDlgVideo::Snapshot() {
    if (!player_.IsOpen()) return;
    const int channel = GetSoundChannel();
    // GetSoundChannel falls back to 0, which is still too high for a slot without channels.
    if (channel >= EntryChannelCount()) return;
    // The picture on screen at the click: playback runs on under the dialog.
    const std::string picture = CapturePicture(channel);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const QString proposed = QDir(CSetting::GetInstance()->GetOutputPath()).filePath(wall::SnapshotFileName(now, channel));
    const QString path = QFileDialog::getSaveFileName(this, QString(), proposed, QStringLiteral("JPG File(*.jpg)"),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) return;
    // An empty picture is never written, so an existing file that the user chose keeps its
    // content.
    if (picture.empty() || !core::ReplaceFileAtomically(path.toStdString(), picture)) {
        CLog::Write(CLog::GetInstance(), 2, "CDlgVideo::Snapshot: channel %d not written to %s", channel,
                    path.toUtf8().constData());
    }
}

// The player writes pictures only to a path, so the bytes take a detour through a temporary file,
// which is removed whether or not the capture or the read succeeded.
std::string CDlgVideo::CapturePicture(int channel) {
    const QString scratch = QString::fromStdWString(MakeTempFilePath(L"snapshot", L".jpg"));
    std::string bytes;
    if (!scratch.isEmpty() && player_.CaptureBMP(channel, scratch)) {
        if (const auto read = gui::ReadFileBytes(scratch, core::kSmallFileLimit)) bytes = read->toStdString();
    }
    if (!scratch.isEmpty()) QFile::remove(scratch);
    return bytes;
}

void CDlgVideo::ShowConvert() {
    StopPlay();
    if (CurrentGroup() != nullptr) tools_.showConvert((*fileList_)[size_t(currentIndex_)]);
}

// Calls the hook untested; OnCtrlBarCommand tests it first, and another caller must do the same.
void CDlgVideo::ShowMultiConvert() {
    tools_.showMultiConvert(host_ != nullptr ? host_->AllFileEntries() : std::vector<RecordFileEntry>{});
}

void CDlgVideo::ShowVideoParam() {
    if (!tools_.showVideoParam) return;
    if (const std::optional<VideoParamRecord> record = tools_.showVideoParam()) {
        player_.SetVideoSHParam(record->channels, record->colour);
    }
}

// ----- Full screen -----

void CDlgVideo::SetFloating(bool on) {
    if (on == barFloating_) return;
    // Set before LayoutChildren, because the picture's rectangle keeps room for the bar only while
    // it does not float.
    barFloating_ = on;
    if (on) {
        gui::FloatOnTop(ctrlBar_.get(), this);
    } else {
        gui::DockInParent(ctrlBar_.get(), this);
    }
    LayoutChildren();
}
