// The program's one wrapper of a playback handle of the engine, with the
// bookkeeping the video wall keeps about it (playing, paused, sound, rate,
// direction) and the open that asks for a password while the recording is
// protected. Used by one thread at a time: the wall's on the GUI thread, the
// thumbnail page's on a worker, which gives its stop event so that a prompt
// it waits for can be withdrawn. Without an open handle every call answers 0
// or false and leaves the engine alone.
//
//   state   event                          next    done
//   closed  Open → 0                       open    the handle kept; flags as Close left them
//   closed  Open → 1 or 2                  closed  text 11081 for 1 when asked; nothing for 2
//   open    Open                           closed  closed first, then as above
//   open    Close / destruction            closed  LAST_FILE emptied first; ResetState
//   open    Play                           open    playing; not paused, not reverse, no seek
//   open    PlayBack(0)                    open    reverse; not paused, no seek
//   open    Pause(on)                      open    paused = on
//   open    Stop                           open    ResetState
//   open    PlayIFore                      open    as Play, at the key-frame rate
//   open    PlayOneByOne / PlayFirstFrame  open    paused
//   open    SeekPlay                       open    not paused; seek pending
//   any     Faster / Slower                same    not paused; rate steps and wraps past ±8 to 0
#pragma once

#include <QString>

#include <array>
#include <string>
#include <vector>

#include "app/colour_adjust.h"
#include "app/store/saved_password_list.h"
#include "outside/zentho/include/avplay.h"
#include "platform/core/event.h"
#include "platform/core/win_types.h"

class QObject;
class CUserMgr;

class CAVPlayer {
public:
    static constexpr int kMaxRate = 8;
    // Frames ReadFirstGPSInfo looks through for a valid fix.
    static constexpr int kFirstGpsFrames = 500;

    CAVPlayer();
    virtual ~CAVPlayer();
    CAVPlayer(const CAVPlayer&) = delete;
    CAVPlayer& operator=(const CAVPlayer&) = delete;

    // Also without a handle.
    void SetOpenParam(const PlayOpenParam& param);
    PlayOpenParam GetOpenParam() const { return openParam_; }
    // The stop event of the worker that uses this player (CThreadBase's);
    // null on the GUI thread.
    void SetPromptStopEvent(core::Event* stop) { promptStop_ = stop; }
    // Open and Close keep LAST_FILE in memory only, for the owner to save
    // once with CSetting::SaveLastFile after a run of opens.
    void DeferLastFile(bool on) { deferLastFile_ = on; }

    // Opens one time slot: up to 16 channel files with their channel numbers
    // and the surfaces drawn into; mode 1 only reads for a first-frame
    // picture. Asks for a password while the engine answers 2. Returns the
    // engine's status (2 also when the prompt was cancelled).
    int Open(const char paths[16][260], const int channels[16], AvView views[16], int count, int mode,
             bool showError);
    // One engine call with the saved list: no prompt, no message, LAST_FILE
    // left alone. Returns the engine's status.
    int OpenWithoutRetry(const char paths[16][260], const int channels[16], AvView views[16], int count,
                         int mode);
    BOOL Close();

    BOOL Play();
    BOOL Stop();
    BOOL Pause(int on);
    BOOL PlayBack(int mode);
    BOOL Faster();
    BOOL Slower();
    // The rate is kept whatever the engine answers.
    BOOL SetPlayRate(int rate);
    int GetPlayRate() const { return IsOpen() ? rate_ : 0; }
    BOOL SetPlayTime(int ms);
    // Moves to `ms` and plays on from there: the seek stays pending until
    // the caller has seen it (ClearSeekFlag).
    BOOL SeekPlay(int ms);
    // Forward play of key frames only, at the engine's rate for it.
    BOOL PlayIFore();
    // Paused on the next picture, or on the first one.
    BOOL PlayOneByOne();
    BOOL PlayFirstFrame();
    int GetPlayTime() const;
    int GetTotalTime() const;

    BOOL IsOpen() const { return handle_ != 0; }
    BOOL IsPaused() const { return IsOpen() && paused_; }
    BOOL IsPlaying() const { return IsOpen() && playing_; }
    BOOL IsReverse() const { return IsOpen() && reverse_; }
    BOOL IsSeekPending() const { return seekPending_; }
    void ClearSeekFlag() { seekPending_ = 0; }

    BOOL PlaySound(int channel);
    BOOL StopSound();
    // False when the last sound switched on found no sound device and plays
    // to nothing.
    static bool HasSoundDevice();
    BOOL IsSoundOff() const { return IsOpen() && !soundOn_; }
    // -1 when no channel's sound was switched on.
    int GetSoundChannel() const { return soundChannel_; }
    BOOL SetVolume(int volume);
    int GetVolume() const { return volume_; }

    // False, without an engine call, for a null path or one that does not
    // fit the engine's 260-byte field.
    BOOL CaptureBMP(int channel, const QString& path);
    BOOL GetFirstFrameBmp(const QString& path);
    // The same, with the picture written handed back in `picture` too.
    BOOL GetFirstFrameBmp(const QString& path, QImage& picture);
    // The channel's current picture, as CaptureBMP writes it.
    BOOL GetFrameBmp(int channel, const QString& path);
    void AdjustedWnd();
    void SetMirrorMode(int channel, int on);
    // In picture pixels; null for the whole picture.
    BOOL SetPlayRect(int channel, const RECT* rect);
    // Channels 0..7 whose flag is 1.
    BOOL SetVideoSHParam(const std::array<int, 8>& flags, const ColourAdjust& colour);
    BOOL ReadFirstGPSInfo(int startMs, ZIDERO_GPS_INFO* gps);
    // UTF-8 text; null returns false.
    BOOL ShowOSDTextA(int channel, int id, const char* text, int left, int top, int position, COLORREF colour);
    BOOL ShowOSDTextW(int channel, int id, const QString& text, int left, int top, int position,
                      COLORREF colour);
    int GetGpsInfo();

    // These answer 1 whenever a handle is open, whatever the engine says:
    // callers zero their records first and read zeros as "nothing known".
    BOOL SetMsgInitDraw(QObject* receiver, UINT message);
    BOOL GetVideoSize(int channel, int* width, int* height);
    BOOL GetFileInfo(ZIDERO_FILE_INFO* info);
    BOOL GetTerminalInfo(ZIDERO_TERMINAL_INFO* terminal);
    BOOL GetIOName(ZIDERO_IO_NAME* ioNames);

    void SetDisplayCallBack(void* context, AVPLAY_DISPLAY_CALLBACK callback);
    void SetBFrameCallBack(void* context, AVPLAY_DATA_CALLBACK callback);
    void SetEndCallBack(void* context, AVPLAY_END_CALLBACK callback);

    // The saved password list as the engine gets it, and its size.
    static std::vector<SavedPasswordEntry> GetSavedPasswords();
    static int GetSavedPasswordCount();
    static CUserMgr* GetUserMgr();
    // 1 for simplified Chinese, 2 for another Chinese, 0 otherwise.
    static int IsChineseSystem();
    // The text in code page 936, for device texts that need it.
    static std::string ToCodePage936(const QString& text);

private:
    void ResetState();
    void NoteLastFile(const QString& file);
    // Playing forward, not paused, no seek pending.
    void MarkPlayingForward();

    PlayOpenParam openParam_{};
    int handle_ = 0;
    int playing_ = 0;
    int paused_ = 0;
    int soundOn_ = 0;
    int seekPending_ = 0;
    int volume_ = 0;
    int rate_ = 0;
    int soundChannel_ = -1;
    int reverse_ = 0;
    core::Event* promptStop_ = nullptr;
    bool deferLastFile_ = false;
};
