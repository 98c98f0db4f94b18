// One channel of a playing session on a thread of its own: read, decode,
// hold the next picture until the clock reaches its time, render it to the
// sink's size and present it. Follows the session's orders (seek, direction,
// key frames only), dispatches the master channel's information frames when
// the clock reaches them and reports to the end detector. The thread is
// always joined; a slow channel never holds the session's lock while it works.
//
// Threads: reading, decoding and rendering all run on this channel's one
// thread, so nothing is handed between them. What crosses to other threads:
// the session's orders and moves of time come in under the session's lock,
// and the thread waits for them on a condition of its own, woken only while
// it waits and otherwise not before its next deadline; a picture goes to the
// sink, which keeps the latest and asks for at most one repaint; the sound
// channel's frames that fell due go to the session's sound in one hand-over.
// Whether a rendered picture is still wanted is read without the session's
// lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "outside/ovisk/video_sink.h"
#include "outside/zentho/media/av_pointers.h"
#include "outside/zentho/media/video_decoder.h"
#include "outside/zentho/read/channel_reader.h"
#include "outside/zentho/read/group_timeline.h"
#include "outside/zentho/play/info_dispatcher.h"
#include "outside/zentho/play/init_draw_notifier.h"
#include "outside/zentho/media/picture_renderer.h"
#include "outside/zentho/play/session_control.h"
#include "outside/zentho/play/session_seams.h"
#include "outside/zentho/play/watermark_monitor.h"

namespace zentho {

struct PipelineSetup {
    int index = 0;     // among the session's pipelines
    int position = 0;  // the channel's place in the group
    IVideoSink* sink = nullptr;
    int decoderThreads = 1;
    bool master = false;  // dispatches information frames
};

class ChannelPipeline {
public:
    ChannelPipeline(const PipelineSetup& setup, std::unique_ptr<ChannelReader> reader, SessionControl& control,
                    const GroupTimeline& timeline, InitDrawNotifier& notifier);
    ~ChannelPipeline();
    ChannelPipeline(const ChannelPipeline&) = delete;
    ChannelPipeline& operator=(const ChannelPipeline&) = delete;

    void Start();
    // After the session told its pipelines to close: joins the thread and
    // closes the reader.
    void Finish();

    std::thread::id ThreadId() const { return threadId_; }
    int Position() const { return position_; }

    // The sink back to its background, when this pipeline has drawn into it.
    void ClearIfDrawn();
    // A new reference to the last picture shown; null before the first.
    AVFramePtr LastPicture() const;
    PipelineCounters Counters() const;

private:
    struct HeldPicture {
        AVFramePtr picture;
        int64_t timeUs = 0;
    };

    void Run();
    // One piece of work with the lock held (it may let go of it meanwhile);
    // false when nothing is due.
    bool Step(std::unique_lock<std::mutex>& lock, int64_t positionUs);
    bool StepForward(std::unique_lock<std::mutex>& lock, int64_t positionUs);
    bool StepReverse(std::unique_lock<std::mutex>& lock, int64_t positionUs);
    bool DispatchInfo(std::unique_lock<std::mutex>& lock, int64_t positionUs);
    // Hands the sound frames that fell due to the session's sound.
    bool DispatchAudio(std::unique_lock<std::mutex>& lock, int64_t positionUs);
    // A channel of sound alone reads no further than this ahead of the clock.
    bool AudioFarAhead(int64_t positionUs) const;
    bool SoundOutOfLine(int64_t timeUs);
    // Tells the end detector where this pipeline stands and runs the end
    // callback when the arrival is complete; true when it ran.
    bool ReportEnd(std::unique_lock<std::mutex>& lock, int64_t positionUs);
    // When the next thing falls due, on the time source.
    int64_t Deadline(int64_t nowUs, int64_t positionUs) const;

    // Without the lock.
    void Follow(const PlayOrder& order);
    // Forgets the held picture, the queued sound and texts, and what the
    // decoder holds: nothing read before a seek is shown after it.
    void DropPending();
    // Forward from the first picture at or after `targetUs`, shown at once.
    void Restart(int64_t targetUs);
    void NoteKeyFrame(int64_t timeUs, const AVPacket& packet);
    void DecodeNext(int64_t positionUs);
    bool TakePicture(AVFramePtr picture);
    void FetchEarlierKeyFrame(int64_t positionUs);
    bool ReadKeyPacket(MediaFrame& frame);
    AVFramePtr DecodeAlone(const AVPacket& packet);
    void CountPackets();
    int64_t PictureTime(const AVFrame& picture);

    // Shows `picture` unless a newer order came meanwhile; the lock is let go
    // while rendering.
    void Present(std::unique_lock<std::mutex>& lock, AVFramePtr picture);
    bool RenderAndPresent(const AVFrame& picture, uint64_t generation, const SessionCallbacks& callbacks,
                          const PictureAdjustments& adjust);
    void Redraw(std::unique_lock<std::mutex>& lock);

    const int index_;
    const int position_;
    IVideoSink* const sink_;
    SessionControl& control_;
    const GroupTimeline& timeline_;
    InitDrawNotifier& notifier_;
    std::unique_ptr<ChannelReader> reader_;
    std::optional<InfoDispatcher> info_;
    std::optional<WatermarkMonitor> watermark_;  // when key frames may carry a mark
    VideoDecoder decoder_;
    PictureRenderer renderer_;
    const int64_t frameIntervalUs_;
    const int64_t offsetUs_;

    std::thread thread_;
    std::thread::id threadId_;

    // The pipeline thread's own state.
    uint64_t seenGeneration_ = 0;
    uint64_t seenRedraw_ = 0;
    std::shared_ptr<const PictureAdjustments> seenAdjustments_;
    bool reverse_ = false;
    bool keyFramesOnly_ = false;
    std::optional<HeldPicture> held_;
    struct HeldAudio {
        int64_t timeUs = 0;
        AVPacketPtr packet;
    };
    int64_t readPictureUs_ = INT64_MIN;  // group time of the last picture read since the last seek
    bool soundLeftOutLogged_ = false;
    std::deque<HeldAudio> audio_;  // the sound channel's frames, not yet due
    bool presentNext_ = false;      // show the held picture at once (a seek)
    int64_t discardBeforeUs_ = 0;   // pictures before it are skipped
    int64_t infoFromUs_ = 0;        // and records before this
    std::optional<HeldPicture> lastSkipped_;  // shown when a seek finds nothing later
    int64_t lastPictureUs_ = 0;     // pictures are held non-decreasing
    bool backwardsLogged_ = false;
    bool readerEnded_ = false;
    bool decoderDrained_ = false;
    bool ended_ = false;
    int64_t lastKeyUs_ = -1;
    int64_t gopUs_ = 0;             // between the last two key frames read
    int64_t lastShownKeyUs_ = 0;    // reverse: each key frame shown is earlier
    bool reverseDone_ = false;

    std::mutex presentMutex_;  // a present and a clear never cross
    bool drawn_ = false;

    mutable std::mutex pictureMutex_;
    AVFramePtr lastPicture_;

    std::atomic<int64_t> decoded_{0};
    std::atomic<int64_t> rendered_{0};
    std::atomic<int64_t> presented_{0};
    std::atomic<int64_t> packets_{0};
    std::atomic<int64_t> keyPackets_{0};
};

}  // namespace zentho
