// One opened time slot: up to 16 channel readers on one group time line,
// played by one pipeline per channel into the callers' sinks (mode 0), or
// only read for a first-frame picture (mode 1, no threads). The commands and
// queries of the playback handle; each is safe from any thread.
//
// The states of a mode 0 session. Idle: the clock stands and nothing is
// presented (just opened, or stopped). Paused: the clock stands, the picture
// at the position is presented; it keeps the direction it was paused in.
// Forward, Reverse: the clock runs (reverse seeks from key frame to key
// frame, without sound). Other commands (rate, volume, pictures, texts)
// change no state.
//
//   state            event                   next state   what is done
//   Idle             Play, PlayBack(n != 0)  Forward      presents from the position
//   Idle             Pause(0)                Forward      as Play
//   Idle             PlayBack(0)             Reverse      at 0 already: end callback (1)
//   Idle             Pause(1), SetPlayTime,  Paused       presents the picture at the
//                    AdjustedWnd                          (new) position
//   Forward          Pause(1)                Paused       clock and sound freeze
//   Forward          PlayBack(0)             Reverse      new seek order, sound restarts
//   Forward          SetPlayTime             Forward      seek; the end may be told again
//   Forward          clock reaches the end   Forward      end callback (0), once; stays there
//   Reverse          Play, PlayBack(n != 0)  Forward      new seek order
//   Reverse          Pause(1)                Paused       clock freezes
//   Reverse          SetPlayTime             Reverse      seek (the seek bar during reverse
//                                                         play); the start may be told again
//   Reverse          clock reaches 0         Reverse      end callback (1), once; stays there
//   Paused           Pause(0)                Forward or   the direction it was paused in
//                                            Reverse
//   Paused           Play / PlayBack(0)      Forward /    as from Idle
//                                            Reverse
//   Paused           SetPlayTime             Paused       presents the picture at the target
//   any but Closed   Stop                    Idle         position 0, forward; the sinks it
//                                                         drew into are cleared
//   any              Close                   Closed       threads joined; no callback after
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/zentho/host/loaded_module.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/play/channel_pipeline.h"
#include "outside/zentho/read/channel_reader.h"
#include "outside/zentho/read/group_timeline.h"
#include "outside/zentho/play/init_draw_notifier.h"
#include "outside/zentho/play/session_control.h"
#include "outside/zentho/play/session_seams.h"

namespace zentho {

struct OpenRequest {
    const char (*paths)[260] = nullptr;
    const int* channels = nullptr;
    AvView* views = nullptr;  // may be null in mode 1
    int count = 0;
    const ZIDERO_KEY* keys = nullptr;
    int keyCount = 0;
    int mode = 0;
};

class PlaybackSession {
public:
    // 0 opened (`out` set), 1 no channel opened, 2 a channel is protected and
    // no key fits (every reader closed again).
    static int Open(LoadedModule& module, const OpenRequest& request, std::shared_ptr<TimeSource> source,
                    std::shared_ptr<PlaybackSession>& out);
    ~PlaybackSession();
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    // The handle the data callback names.
    void SetHandle(int handle);
    // Whether the calling thread is one of the session's own.
    bool OnOwnThread() const;
    // Joins every thread and closes the readers; no callback runs afterwards.
    void Close();

    void Play();
    void Stop();
    void Pause(bool on);
    void PlayBack(int mode);
    void SetPlayRate(int rate);
    void SetPlayTime(int ms);
    int PlayTimeMs() const;
    // The group time in ms of the latest picture any channel shows; -1
    // while none has been shown.
    int LatestPictureMs() const;
    void AdjustedWnd();

    void FileInfo(ZIDERO_FILE_INFO& out) const;
    int TerminalInfo(ZIDERO_TERMINAL_INFO& out) const;
    int IONames(ZIDERO_IO_NAME& out) const;
    int VideoSize(int position, int& width, int& height) const;
    int ReadFirstGps(int startMs, int maxFrames, ZIDERO_GPS_INFO& out) const;
    int CaptureBmp(int position, const std::string& path) const;
    int FirstFrameBmp(const std::string& path, QImage* picture = nullptr) const;

    void SetInitDrawReceiver(QObject* receiver, UINT message);
    void SetDisplayCallback(void* context, AVPLAY_DISPLAY_CALLBACK callback);
    void SetDataCallback(void* context, AVPLAY_DATA_CALLBACK callback);
    void SetEndCallback(void* context, AVPLAY_END_CALLBACK callback);

    // The picture adjustments of a channel position; 1 for a position without
    // a playing channel or a value out of range.
    int SetMirror(int position, bool on);
    int SetPlayRect(int position, const RECT* rect);
    // Positions 0..7 by `flags`; each call replaces the whole colour state.
    void SetColour(const int flags[8], const ColourValues& values);
    // `position` -1: every playing channel.
    int ShowText(int position, const TextOverlay& overlay);

    // 1 for a position without a playing channel or decodable sound, or
    // when no output can be had.
    int PlaySound(int position);
    void StopSound();
    void SetVolume(int volume);

    void SetRenderEveryFrame(bool on);
    int Counters(int position, PipelineCounters& out) const;

private:
    struct OpenedChannel {
        std::string path;
        int channel = 0;
        ZIDERO_FILE_INFO fileInfo{};
        bool hasTerminalInfo = false;
        ZIDERO_TERMINAL_INFO terminalInfo{};
        bool hasIONames = false;
        ZIDERO_IO_NAME ioNames{};
        AudioFormat audio;
        int audioType = -1;
    };

    PlaybackSession(LoadedModule& module, std::vector<std::unique_ptr<ChannelReader>> readers,
                    const OpenRequest& request, std::shared_ptr<TimeSource> source);
    ChannelPipeline* PipelineAt(int position) const;
    // A change under the lock, then every pipeline wakes.
    template <typename Change>
    void Command(Change&& change);
    // A seek, a change of rate or direction: the sound starts afresh.
    void RestartSound();
    // Publishes the adjustments of `position` (lock held).
    void PublishAdjustments(int position);

    LoadedModule& module_;
    std::vector<std::optional<OpenedChannel>> opened_;  // by position
    // The key list, for the readers of its own; wiped at the end.
    std::vector<char> keyBytes_;
    const ZIDERO_KEY* Keys() const { return reinterpret_cast<const ZIDERO_KEY*>(keyBytes_.data()); }
    int KeyCount() const { return static_cast<int>(keyBytes_.size() / sizeof(ZIDERO_KEY)); }
    GroupTimeline timeline_;
    InitDrawNotifier notifier_;
    std::unique_ptr<SessionControl> control_;
    std::unique_ptr<AudioPipeline> audio_;
    std::array<std::atomic<bool>, 16> soundRefusalLogged_{};  // by position
    std::vector<std::unique_ptr<ChannelPipeline>> pipelines_;  // mode 0
    std::vector<std::unique_ptr<ChannelReader>> idleReaders_;  // mode 1
    // By position, under the control lock; published as immutable copies.
    std::array<PictureAdjustments, 16> adjustments_;
};

}  // namespace zentho
