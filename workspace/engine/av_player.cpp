/*
 * Forwards each playback request to the engine through one handle and turns a zero status into
 * success. Open closes the previous recording, then lets the password loop call the engine until
 * it settles on a status, and the later calls work on the handle that left behind. The play flags
 * record what was last requested: the transport methods set them even when the engine reports a
 * failure, so they can differ from its answer. Stop and Close share ResetState, which puts those
 * flags back together.
 */
#include "workspace/engine/av_player.h"

#include <QLocale>
#include <QByteArray>

#include <cstring>
#include <optional>

#include "app/language.h"
#include "app/setting.h"
#include "app/user_mgr.h"
#include "platform/core/codec.h"
#include "ui/popups/app_message_box.h"
#include "ui/popups/message_box.h"
#include "workspace/engine/password_prompt.h"
#include "workspace/engine/password_retry.h"
#include "workspace/engine/path_field.h"

namespace {

// Reads only the first of the 16 slots, which stands for the whole time slot in LAST_FILE. The
// length is capped at 260, so a field filled to its end without a terminator is still read within
// its bounds; a null array gives a null string.
QString FirstPath(const char paths[16][260]) {
    return paths == nullptr ? QString() : QString::fromUtf8(paths[0], static_cast<qsizetype>(strnlen(paths[0], 260)));
}

}  // namespace

CAVPlayer::CAVPlayer() { ResetState(); }

CAVPlayer::~CAVPlayer() {
    // Has to come before Close, which zeroes the handle; after that Stop would return at once
    // without reaching the engine.
    Stop();
    Close();
}

// Leaves handle_, volume_ and openParam_ alone, so the volume and the open parameters carry over
// to the next recording. Putting soundChannel_ back to -1 makes the next PlaySound count as a
// channel change, even for channel 0.
void CAVPlayer::ResetState() {
    playing_ = 0;
    paused_ = 0;
    soundOn_ = 0;
    seekPending_ = 0;
    rate_ = 0;
    reverse_ = 0;
    soundChannel_ = -1;
}

void CAVPlayer::SetOpenParam(const PlayOpenParam& param) { openParam_ = param; }

int CAVPlayer::Open(const char paths[16][260], const int channels[16], AvView views[16], int count, int mode,
                    bool showError) {
    Close();
    // The attempt may run several times with different key lists while the other arguments stay
    // the same. Both lambdas capture by reference or this, which holds because they are used only
    // until the loop returns.
    const int status = OpenWithPasswordRetry(
        [&](const ZIDERO_KEY* keys, int keyCount) {
            return AVPLAY_OpenFile(&openParam_, paths, channels, views, count, keys, keyCount, mode, &handle_);
        },
        [this](bool refused) { return AskPassword(promptStop_, refused); });
    // The loop returns 2 only after the prompt gave no answer, so a cancelled prompt is not
    // followed by an error message.
    if (status != 0 && status != 2 && showError) AppMessageBox(CLanguage::GetString(11081), MB_OK);
    // Runs whatever the status, so a failed open leaves its path in LAST_FILE too, until the next
    // Close empties it.
    NoteLastFile(FirstPath(paths));
    rate_ = 0;
    return status;
}

int CAVPlayer::OpenWithoutRetry(const char paths[16][260], const int channels[16], AvView views[16], int count,
                                int mode) {
    Close();
    const std::vector<SavedPasswordEntry> saved = GetSavedPasswords();
    // An empty list goes as null with count 0. The cast relies on an entry having the size of a
    // ZIDERO_KEY, which password_retry.cpp asserts at compile time.
    return AVPLAY_OpenFile(&openParam_, paths, channels, views, count,
                           saved.empty() ? nullptr : reinterpret_cast<const ZIDERO_KEY*>(saved.data()),
                           static_cast<int>(saved.size()), mode, &handle_);
}

// Open and Close both write LAST_FILE through here, so DeferLastFile switches the two together.
void CAVPlayer::NoteLastFile(const QString& file) {
    if (deferLastFile_)
        CSetting::GetInstance()->SetLastFileDeferred(file);
    else
        CSetting::GetInstance()->SetLastFile(file);
}

BOOL CAVPlayer::Close() {
    // Stands before the handle check, so LAST_FILE is emptied even when nothing is open, and
    // therefore also when a player that never opened is destroyed.
    NoteLastFile(QString());
    if (!IsOpen()) return FALSE;
    const int status = AVPLAY_CloseFile(handle_);
    // Zeroed even when the engine reports a failure, so a later call cannot pass the closed handle
    // again.
    handle_ = 0;
    ResetState();
    return status == 0;
}

BOOL CAVPlayer::Play() {
    if (!IsOpen()) return FALSE;
    const int status = AVPLAY_Play(handle_);
    MarkPlayingForward();
    return status == 0;
}

// Leaves rate_ alone; PlayIFore sets its own rate after calling this.
void CAVPlayer::MarkPlayingForward() {
    playing_ = 1;
    paused_ = 0;
    seekPending_ = 0;
    reverse_ = 0;
}

BOOL CAVPlayer::Stop() {
    if (!IsOpen()) return FALSE;
    const int status = AVPLAY_Stop(handle_);
    ResetState();
    return status == 0;
}

BOOL CAVPlayer::Pause(int on) {
    if (!IsOpen()) return FALSE;
    const int status = AVPLAY_Pause(handle_, on);
    // playing_ keeps its value, so a recording paused during play answers true to both IsPlaying
    // and IsPaused.
    paused_ = on;
    return status == 0;
}

BOOL CAVPlayer::PlayBack(int mode) {
    if (!IsOpen()) return FALSE;
    const int status = AVPLAY_PlayBack(handle_, mode);
    // Only mode 0 changes the bookkeeping; other modes are just passed on. playing_ is not set
    // here, so reverse play started after a Stop shows in IsReverse but not in IsPlaying.
    if (mode == 0) {
        reverse_ = 1;
        paused_ = 0;
        seekPending_ = 0;
    }
    return status == 0;
}

BOOL CAVPlayer::Faster() {
    paused_ = 0;
    if (!IsOpen()) return FALSE;
    // One step up, wrapping at the top: 7 becomes 8, and from 8 the sum 9 exceeds kMaxRate and
    // gives 0. From -3 it goes to -2, so slow rates climb back through 0.
    rate_ = rate_ + 1 > kMaxRate ? 0 : rate_ + 1;
    return AVPLAY_SetPlayRate(handle_, rate_) == 0;
}

BOOL CAVPlayer::Slower() {
    paused_ = 0;
    if (!IsOpen()) return FALSE;
    // The mirror of Faster: -7 becomes -8, and from -8 the result -9 falls below the limit and
    // gives 0.
    rate_ = rate_ - 1 < -kMaxRate ? 0 : rate_ - 1;
    return AVPLAY_SetPlayRate(handle_, rate_) == 0;
}

BOOL CAVPlayer::SetPlayRate(int rate) {
    if (!IsOpen()) return FALSE;
    // No range check here. With 12 stored, Faster computes 13 and wraps to 0, while Slower steps
    // to 11.
    rate_ = rate;
    return AVPLAY_SetPlayRate(handle_, rate) == 0;
}

// Unlike SeekPlay, touches neither the paused nor the seek flag.
BOOL CAVPlayer::SetPlayTime(int ms) { return IsOpen() && AVPLAY_SetPlayTime(handle_, ms) == 0; }

BOOL CAVPlayer::SeekPlay(int ms) {
    if (!IsOpen()) return FALSE;
    const int status = AVPLAY_SeekPlay(handle_, ms);
    paused_ = 0;
    // Besides ClearSeekFlag, a later Play, PlayIFore, PlayBack(0), Stop or Close of the open
    // handle also ends the pending state.
    seekPending_ = 1;
    return status == 0;
}

BOOL CAVPlayer::PlayIFore() {
    if (!IsOpen()) return FALSE;
    const int status = AVPLAY_PlayIFore(handle_);
    MarkPlayingForward();
    // Makes GetPlayRate report the key-frame rate, and Faster and Slower step from that value.
    rate_ = AVPLAY_IFORE_RATE;
    return status == 0;
}

BOOL CAVPlayer::PlayOneByOne() {
    if (!IsOpen()) return FALSE;
    paused_ = 1;
    return AVPLAY_PlayOneByOne(handle_) == 0;
}

BOOL CAVPlayer::PlayFirstFrame() {
    if (!IsOpen()) return FALSE;
    paused_ = 1;
    return AVPLAY_PlayFirstFrame(handle_) == 0;
}

int CAVPlayer::GetPlayTime() const { return IsOpen() ? AVPLAY_GetPlayTime(handle_) : 0; }

int CAVPlayer::GetTotalTime() const {
    if (!IsOpen()) return 0;
    // Zeroed first, so a query that fills nothing in reads as a length of 0.
    ZIDERO_FILE_INFO info{};
    AVPLAY_GetFileInfo(handle_, &info);
    return static_cast<int>(info.durationMs);
}

BOOL CAVPlayer::PlaySound(int channel) {
    if (!IsOpen()) return FALSE;
    // Switching channels stops the old sound first. After opening, PlaySound(0) finds -1, stores 0
    // and stops before playing; a second PlaySound(0) goes straight to the engine. StopSound keeps
    // the channel, so resuming the same one skips the stop as well.
    if (channel != soundChannel_) {
        soundChannel_ = channel;
        AVPLAY_StopSound(handle_);
    }
    const int status = AVPLAY_PlaySound(handle_, channel);
    soundOn_ = 1;
    return status == 0;
}

bool CAVPlayer::HasSoundDevice() { return AVPLAY_HasSoundDevice() != 0; }

BOOL CAVPlayer::StopSound() {
    if (!IsOpen()) return FALSE;
    const int status = AVPLAY_StopSound(handle_);
    soundOn_ = 0;
    return status == 0;
}

BOOL CAVPlayer::SetVolume(int volume) {
    if (!IsOpen()) return FALSE;
    // GetVolume goes on answering this after Stop and Close.
    volume_ = volume;
    return AVPLAY_SetVolume(handle_, static_cast<unsigned short>(volume)) == 0;
}

BOOL CAVPlayer::CaptureBMP(int channel, const QString& path) {
    if (!IsOpen()) return FALSE;
    const std::optional<PathField> field = ToPathField(path);
    return field && AVPLAY_CaptureBMP(handle_, channel, field->data()) == 0;
}

BOOL CAVPlayer::GetFrameBmp(int channel, const QString& path) {
    if (!IsOpen()) return FALSE;
    const std::optional<PathField> field = ToPathField(path);
    return field && AVPLAY_GetFrameBmp(handle_, channel, field->data()) == 0;
}

BOOL CAVPlayer::GetFirstFrameBmp(const QString& path) {
    if (!IsOpen()) return FALSE;
    const std::optional<PathField> field = ToPathField(path);
    return field && AVPLAY_GetFirstFrameBmp(handle_, field->data()) == 0;
}

BOOL CAVPlayer::GetFirstFrameBmp(const QString& path, QImage& picture) {
    if (!IsOpen()) return FALSE;
    const std::optional<PathField> field = ToPathField(path);
    return field && AVPLAY_GetFirstFrameBmpAndPicture(handle_, field->data(), &picture) == 0;
}

void CAVPlayer::AdjustedWnd() {
    if (IsOpen()) AVPLAY_AdjustedWnd(handle_);
}

void CAVPlayer::SetMirrorMode(int channel, int on) {
    if (IsOpen()) AVPLAY_SetMirrorMode(handle_, channel, on);
}

BOOL CAVPlayer::SetPlayRect(int channel, const RECT* rect) {
    return IsOpen() && AVPLAY_SetPlayRect(handle_, channel, rect) == 0;
}

BOOL CAVPlayer::SetVideoSHParam(const std::array<int, 8>& flags, const ColourAdjust& colour) {
    // The flag array goes ahead of the handle here, the reverse of the neighbouring engine calls.
    return IsOpen() && AVPLAY_SetVideoSHParam(flags.data(), handle_, colour.hue, colour.saturation,
                                              colour.brightness, colour.contrast) == 0;
}

BOOL CAVPlayer::ReadFirstGPSInfo(int startMs, ZIDERO_GPS_INFO* gps) {
    return IsOpen() && AVPLAY_ReadFirstGPSInfo(handle_, startMs, kFirstGpsFrames, gps) == 0;
}

BOOL CAVPlayer::ShowOSDTextA(int channel, int id, const char* text, int left, int top, int position,
                             COLORREF colour) {
    return IsOpen() && text != nullptr &&
           AVPLAY_ShowOSDText(handle_, channel, id, text, left, top, position, colour) == 0;
}

BOOL CAVPlayer::ShowOSDTextW(int channel, int id, const QString& text, int left, int top, int position,
                             COLORREF colour) {
    // Only a null string is turned away; an empty one reaches the engine as "". The UTF-8 buffer
    // is a temporary that lives just until the call returns.
    return !text.isNull() && ShowOSDTextA(channel, id, text.toUtf8().constData(), left, top, position, colour);
}

int CAVPlayer::GetGpsInfo() { return IsOpen() ? AVPLAY_GetGpsInfo(handle_, -1) : 0; }

BOOL CAVPlayer::SetMsgInitDraw(QObject* receiver, UINT message) {
    if (!IsOpen()) return FALSE;
    AVPLAY_SetMsgInitDraw(handle_, receiver, message);
    return TRUE;
}

BOOL CAVPlayer::GetVideoSize(int channel, int* width, int* height) {
    if (!IsOpen()) return FALSE;
    AVPLAY_GetVideoSize(handle_, channel, width, height);
    return TRUE;
}

BOOL CAVPlayer::GetFileInfo(ZIDERO_FILE_INFO* info) {
    if (!IsOpen()) return FALSE;
    AVPLAY_GetFileInfo(handle_, info);
    return TRUE;
}

BOOL CAVPlayer::GetTerminalInfo(ZIDERO_TERMINAL_INFO* terminal) {
    if (!IsOpen()) return FALSE;
    AVPLAY_GetTerminalInfo(handle_, terminal);
    return TRUE;
}

BOOL CAVPlayer::GetIOName(ZIDERO_IO_NAME* ioNames) {
    if (!IsOpen()) return FALSE;
    AVPLAY_GetIOName(handle_, ioNames);
    return TRUE;
}

// Does nothing without a handle, and the player keeps no copy of the callback, so it has to be set
// after Open rather than before; the same goes for the next two setters.
void CAVPlayer::SetDisplayCallBack(void* context, AVPLAY_DISPLAY_CALLBACK callback) {
    if (IsOpen()) AVPLAY_SetDisplayCallBack(handle_, context, callback);
}

void CAVPlayer::SetBFrameCallBack(void* context, AVPLAY_DATA_CALLBACK callback) {
    if (IsOpen()) AVPLAY_SetBFrameCallBack(handle_, context, callback);
}

void CAVPlayer::SetEndCallBack(void* context, AVPLAY_END_CALLBACK callback) {
    if (IsOpen()) AVPLAY_SetEndCallBack(handle_, context, callback);
}

std::vector<SavedPasswordEntry> CAVPlayer::GetSavedPasswords() { return CSetting::GetInstance()->GetSavedPasswords(); }

int CAVPlayer::GetSavedPasswordCount() { return static_cast<int>(GetSavedPasswords().size()); }

CUserMgr* CAVPlayer::GetUserMgr() { return &CUserMgr::Instance(); }

// Asks the operating system's locale, not the program's own language setting. A zh_CN system gives
// 1, zh_TW gives 2 and en_US gives 0.
int CAVPlayer::IsChineseSystem() {
    const QLocale system = QLocale::system();
    if (system.language() != QLocale::Chinese) return 0;
    return system.script() == QLocale::SimplifiedChineseScript ? 1 : 2;
}

std::string CAVPlayer::ToCodePage936(const QString& text) { return core::EncodeText(936, text.toStdWString()); }
