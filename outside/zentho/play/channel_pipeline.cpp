/*
 * Plays one channel on a thread of its own: it reads and decodes ahead, holds a single picture
 * until the clock reaches it, then renders and presents it. The loop works under the session's
 * mutex and lets go of it for reading, decoding, rendering and callbacks, so control state is
 * looked at afresh after each step. A changed order generation makes the thread drop what is
 * pending and start from the new target; the same generation keeps a stale picture off the sink.
 * Forward play decodes in sequence, while reverse play seeks to ever earlier key frames and
 * decodes each alone.
 */
#include "outside/zentho/play/channel_pipeline.h"

#include <algorithm>
#include <climits>

#include "foundation/helpers/log.h"
#include "outside/zentho/base/call_barrier.h"

namespace zentho {

namespace {

// A picture this much behind the clock makes the channel seek to the clock
// rather than catch up.
constexpr int64_t kBacklogUs = 1'000'000;
// Reverse play steps back this far when the reader does not say how far
// apart its key frames are.
constexpr int64_t kDefaultKeyStepUs = 1'000'000;
// How far a channel of sound alone reads ahead of the clock.
constexpr int64_t kAudioReadAheadUs = 1'000'000;
// A reader failing this often in a row is taken to have ended.
constexpr int kReadErrorsToEnd = 16;
// How far a sound frame may lead the pictures read (as in a conversion).
constexpr int64_t kSoundLeadOverPicturesUs = 1'000'000;

}  // namespace

ChannelPipeline::ChannelPipeline(const PipelineSetup& setup, std::unique_ptr<ChannelReader> reader,
                                 SessionControl& control, const GroupTimeline& timeline, InitDrawNotifier& notifier)
    : index_(setup.index),
      position_(setup.position),
      sink_(setup.sink),
      control_(control),
      timeline_(timeline),
      notifier_(notifier),
      reader_(std::move(reader)),
      decoder_(setup.decoderThreads),
      frameIntervalUs_(reader_->FrameIntervalUs()),
      offsetUs_(timeline.Channel(setup.position).offsetUs) {
    if (setup.master) info_.emplace();
    if (reader_->MayCarryWatermark()) watermark_.emplace(reader_->WatermarkUser());
    discardBeforeUs_ = INT64_MIN;
    infoFromUs_ = INT64_MIN;
    lastPictureUs_ = INT64_MIN;
}

ChannelPipeline::~ChannelPipeline() { Finish(); }

void ChannelPipeline::Start() {
    thread_ = std::thread([this] {
        Guarded("channel pipeline", "Run", 0, [this] {
            Run();
            return 0;
        });
        std::lock_guard<std::mutex> lock(control_.mutex);
        control_.Leave(index_);
    });
    threadId_ = thread_.get_id();
}

// Waits for Run, which loops until control_.closing is set, so the session must set it first. The
// reader goes only after the join, as the thread uses it without a lock.
void ChannelPipeline::Finish() {
    if (thread_.joinable()) thread_.join();
    reader_.reset();
}

// Handles one thing per round, most urgent first: a new order, a redraw, changed adjustments, then
// play itself. Each branch starts the round again, because the mutex may have been released
// meanwhile; only a round that finds nothing to do blocks.
void ChannelPipeline::Run() {
    std::unique_lock<std::mutex> lock(control_.mutex);
    while (!control_.closing) {
        if (seenGeneration_ != control_.order.generation) {
            // Copied, as Follow runs unlocked while the session may already be writing the next
            // order; that one shows up as another generation.
            const PlayOrder order = control_.order;
            seenGeneration_ = order.generation;
            lock.unlock();
            Follow(order);
            lock.lock();
            continue;
        }
        if (seenRedraw_ != control_.redraw) {
            // Noted before drawing, so a request that arrives while Redraw has the mutex released
            // is seen in the next round.
            seenRedraw_ = control_.redraw;
            Redraw(lock);
            continue;
        }
        if (seenAdjustments_ != control_.adjustments[static_cast<size_t>(position_)]) {
            // A running clock shows the change with the next picture.
            seenAdjustments_ = control_.adjustments[static_cast<size_t>(position_)];
            if (control_.presenting && !control_.clock.Running()) Redraw(lock);
            continue;
        }
        const int64_t now = control_.NowUs();
        const int64_t position = control_.clock.PositionUs(now);
        if (Step(lock, position)) continue;
        if (ReportEnd(lock, position)) continue;
        control_.Block(index_, lock, Deadline(now, position));
    }
}

bool ChannelPipeline::Step(std::unique_lock<std::mutex>& lock, int64_t positionUs) {
    return reverse_ ? StepReverse(lock, positionUs) : StepForward(lock, positionUs);
}

// Does at most one piece of work and returns true if it did any, or false when the channel has to
// wait. Due info and sound go ahead of the picture.
bool ChannelPipeline::StepForward(std::unique_lock<std::mutex>& lock, int64_t positionUs) {
    if (DispatchInfo(lock, positionUs)) return true;
    if (DispatchAudio(lock, positionUs)) return true;
    if (held_) {
        // presentNext_ lets the first picture after a seek through without waiting for the clock,
        // and spares it the lateness tests below.
        if (!control_.presenting || !(presentNext_ || held_->timeUs <= positionUs)) return false;
        if (!presentNext_ && !control_.renderEveryFrame) {
            const int64_t late = positionUs - held_->timeUs;
            if (late > kBacklogUs) {
                lock.unlock();
                Restart(positionUs);
                lock.lock();
                return true;
            }
            // With key frames only, the pictures come a key-frame distance apart.
            const int64_t intervalUs = !keyFramesOnly_ ? frameIntervalUs_ : gopUs_ > 0 ? gopUs_ : kDefaultKeyStepUs;
            // At 40 ms per picture, one 90 ms late is dropped and one 80 ms late is still shown.
            if (late > 2 * intervalUs) {  // decoded, not rendered
                held_.reset();
                return true;
            }
        }
        presentNext_ = false;
        if (watermark_) watermark_->Reach(held_->timeUs);
        AVFramePtr picture = std::move(held_->picture);
        held_.reset();
        Present(lock, std::move(picture));
        return true;
    }
    if (ended_ || AudioFarAhead(positionUs)) return false;
    lock.unlock();
    DecodeNext(positionUs);
    lock.lock();
    return true;
}

bool ChannelPipeline::StepReverse(std::unique_lock<std::mutex>& lock, int64_t positionUs) {
    if (held_) {
        if (!control_.presenting || !(presentNext_ || held_->timeUs >= positionUs)) return false;
        presentNext_ = false;
        lastShownKeyUs_ = held_->timeUs;
        if (watermark_) watermark_->Reach(held_->timeUs);
        AVFramePtr picture = std::move(held_->picture);
        held_.reset();
        Present(lock, std::move(picture));
        return true;
    }
    if (reverseDone_) return false;
    lock.unlock();
    FetchEarlierKeyFrame(positionUs);
    lock.lock();
    return true;
}

bool ChannelPipeline::DispatchInfo(std::unique_lock<std::mutex>& lock, int64_t positionUs) {
    if (!info_ || !control_.presenting) return false;
    const std::vector<InfoRecordDue> due = info_->TakeDue(positionUs);
    if (due.empty()) return false;
    // Callbacks are copied under the mutex and called without it, so one that takes the session's
    // mutex itself does not deadlock.
    const SessionCallbacks callbacks = control_.callbacks;
    const int handle = control_.handle;
    lock.unlock();
    if (callbacks.data)
        for (const InfoRecordDue& record : due)
            InfoDispatcher::Deliver(record, handle, callbacks.data, callbacks.dataContext);
    lock.lock();
    return true;
}

bool ChannelPipeline::DispatchAudio(std::unique_lock<std::mutex>& lock, int64_t positionUs) {
    if (audio_.empty() || !control_.presenting || audio_.front().timeUs > positionUs) return false;
    // Owns the packets until Deliver returns, since the DueFrame entries only point into their
    // data.
    std::vector<HeldAudio> due;
    while (!audio_.empty() && audio_.front().timeUs <= positionUs) {
        due.push_back(std::move(audio_.front()));
        audio_.pop_front();
    }
    // Frames that fall due while the sound is muted are dropped.
    if (!SoundPlays(control_.clock)) return true;
    AudioPipeline* audio = control_.audio;
    lock.unlock();
    std::vector<AudioPipeline::DueFrame> frames;
    frames.reserve(due.size());
    for (const HeldAudio& frame : due)
        frames.push_back({frame.timeUs, frame.packet->data, static_cast<size_t>(frame.packet->size)});
    audio->Deliver(position_, positionUs, frames);
    lock.lock();
    return true;
}

// As a conversion does: a sound frame further ahead of the pictures read
// than kSoundLeadOverPicturesUs is left out, so that it neither waits at
// the head of the queue holding back the sound after it nor stops the
// pictures as a frame far ahead of the clock.
bool ChannelPipeline::SoundOutOfLine(int64_t timeUs) {
    // INT64_MIN means no picture has been read since the last restart, so there is nothing to
    // measure against and the frame stays. With pictures read to 5 s, sound at 6 s passes and at
    // 6.1 s is left out.
    if (readPictureUs_ == INT64_MIN || timeUs <= readPictureUs_ + kSoundLeadOverPicturesUs) return false;
    if (!soundLeftOutLogged_) {
        soundLeftOutLogged_ = true;
        CLog::Write(CLog::GetInstance(), 2, "channel %d: a sound frame %lld ms ahead of the pictures left out",
                    position_, static_cast<long long>((timeUs - readPictureUs_) / 1000));
    }
    return true;
}

// Keeps a channel that yields sound but no pictures from reading its whole file at once: with the
// clock at 5 s, reading stops when the newest queued frame lies beyond 6 s.
bool ChannelPipeline::AudioFarAhead(int64_t positionUs) const {
    return !held_ && !audio_.empty() && audio_.back().timeUs > positionUs + kAudioReadAheadUs;
}

bool ChannelPipeline::ReportEnd(std::unique_lock<std::mutex>& lock, int64_t positionUs) {
    bool atEnd = false;
    if (control_.presenting && control_.clock.Running()) {
        if (reverse_) {
            atEnd = positionUs <= 0;
        } else {
            int64_t infoUs = 0;
            // Sound and info still waiting keep the channel from counting as exhausted, even after
            // its last picture.
            const bool exhausted = ended_ && !held_ && audio_.empty() && !(info_ && info_->NextTime(infoUs));
            atEnd = exhausted || positionUs >= control_.clock.DurationUs();
        }
    }
    if (!control_.end.Report(index_, atEnd)) return false;
    const SessionCallbacks callbacks = control_.callbacks;
    lock.unlock();
    if (callbacks.end) callbacks.end(reverse_ ? 1 : 0, callbacks.endContext);
    lock.lock();
    return true;
}

// The earliest moment at which Step or ReportEnd could have something new to do; kNever if there
// is none. Held items count only while presenting is allowed, since Step would not hand them out
// otherwise and the thread would wake for nothing.
int64_t ChannelPipeline::Deadline(int64_t nowUs, int64_t positionUs) const {
    const PlayClock& clock = control_.clock;
    int64_t deadline = TimeSource::kNever;
    const auto consider = [&](int64_t atUs) { deadline = std::min(deadline, clock.WhenReaches(nowUs, atUs)); };
    if (control_.presenting) {
        if (held_ && !presentNext_) consider(held_->timeUs);
        int64_t infoUs = 0;
        if (info_ && info_->NextTime(infoUs)) consider(infoUs);
        if (!audio_.empty()) consider(audio_.front().timeUs);
    }
    if (reverse_) {
        if (positionUs > 0) consider(0);
    } else if (positionUs < clock.DurationUs()) {
        consider(clock.DurationUs());
    }
    return deadline;
}

void ChannelPipeline::Follow(const PlayOrder& order) {
    reverse_ = order.reverse;
    keyFramesOnly_ = order.keyFramesOnly;
    decoder_.SetKeyFramesOnly(keyFramesOnly_);
    if (!reverse_) {
        Restart(order.targetUs);
        return;
    }
    DropPending();
    // No key frame has been shown yet in this direction: the first fetch then starts from the
    // clock, as the position is the smaller value. The seek itself is left to that fetch.
    lastShownKeyUs_ = INT64_MAX;
    reverseDone_ = false;
    presentNext_ = true;
}

void ChannelPipeline::DropPending() {
    held_.reset();
    lastSkipped_.reset();
    audio_.clear();
    if (info_) info_->Clear();
    if (watermark_) watermark_->DropPending();
    decoder_.Flush();
}

void ChannelPipeline::Restart(int64_t targetUs) {
    DropPending();
    readerEnded_ = false;
    decoderDrained_ = false;
    ended_ = false;
    lastPictureUs_ = INT64_MIN;
    readPictureUs_ = INT64_MIN;
    // Stops NoteKeyFrame from measuring a key-frame distance across the jump; the distance already
    // known in gopUs_ stays in use.
    lastKeyUs_ = -1;
    infoFromUs_ = targetUs;
    if (targetUs < offsetUs_) {
        // Nothing of this channel at the target: its sink shows the background
        // until the clock reaches its first picture.
        reader_->SeekBegin();
        presentNext_ = false;
        discardBeforeUs_ = INT64_MIN;
        ClearIfDrawn();
        return;
    }
    // The seek goes to a key frame, and the pictures from there up to the target are decoded for
    // reference only: from a key frame at 4 s to a target of 5 s, TakePicture sets that second
    // aside.
    reader_->SeekKeyFrame(timeline_.PtsAt(position_, targetUs));
    presentNext_ = true;
    // Without the pictures between key frames, the key frame is the nearest.
    discardBeforeUs_ = keyFramesOnly_ ? INT64_MIN : targetUs;
}

// Works without the session's mutex until a picture is held, the channel has ended or enough sound
// is queued. Each round first asks the decoder for a picture and reads a frame only when it gives
// none, so that pictures do not pile up inside it.
void ChannelPipeline::DecodeNext(int64_t positionUs) {
    int errorsInRow = 0;
    for (;;) {
        if (AudioFarAhead(positionUs)) return;
        AVFramePtr picture;
        if (decoder_.Receive(picture)) {
            if (TakePicture(std::move(picture))) return;
            continue;
        }
        // The end comes in stages: the reader ends, the decoder is told and gives up its delayed
        // pictures, and only when it has no more is the channel ended.
        if (decoderDrained_) {
            ended_ = true;
            // A seek beyond the last picture shows the last one.
            if (presentNext_ && lastSkipped_) {
                held_ = std::move(lastSkipped_);
                lastSkipped_.reset();
            }
            return;
        }
        if (readerEnded_) {
            decoder_.SendEnd();
            decoderDrained_ = true;
            continue;
        }
        MediaFrame frame;
        const ChannelReader::ReadStatus status = reader_->Read(frame);
        // Fifteen errors in a row are passed over and the sixteenth ends the channel; a good frame
        // resets the count.
        if (status == ChannelReader::ReadStatus::Error && ++errorsInRow < kReadErrorsToEnd) continue;
        if (status != ChannelReader::ReadStatus::Frame) {
            readerEnded_ = true;
            continue;
        }
        errorsInRow = 0;
        if (frame.kind == MediaFrame::Kind::Info) {
            const int64_t timeUs = timeline_.GroupTimeOf(position_, frame.pts);
            if (info_ && timeUs >= infoFromUs_) info_->Queue(timeUs, frame.pts, frame.info);
            continue;
        }
        if (frame.kind == MediaFrame::Kind::Audio) {
            // Other channels drop theirs undecoded; so does a seek's lead-in.
            const int64_t timeUs = timeline_.GroupTimeOf(position_, frame.pts);
            if (frame.packet && control_.audio->Position() == position_ && timeUs >= infoFromUs_ &&
                !SoundOutOfLine(timeUs))
                audio_.push_back({timeUs, std::move(frame.packet)});
            continue;
        }
        if (frame.kind != MediaFrame::Kind::Video || !frame.packet) continue;
        readPictureUs_ = timeline_.GroupTimeOf(position_, frame.pts);
        if (frame.key) NoteKeyFrame(timeline_.GroupTimeOf(position_, frame.pts), *frame.packet);
        decoder_.Send(*frame.packet);
        CountPackets();
    }
}

void ChannelPipeline::NoteKeyFrame(int64_t timeUs, const AVPacket& packet) {
    if (lastKeyUs_ >= 0 && timeUs > lastKeyUs_) gopUs_ = timeUs - lastKeyUs_;
    lastKeyUs_ = timeUs;
    if (watermark_ && WatermarkMonitor::Checking()) watermark_->Note(timeUs, reader_->Watermarked(packet));
}

// Returns true when the picture is now held. One before the target is kept only in lastSkipped_,
// each replacing the one before, in case the channel ends without reaching the target.
bool ChannelPipeline::TakePicture(AVFramePtr picture) {
    decoded_.fetch_add(1);
    notifier_.PictureSize(position_, picture->width, picture->height);
    const int64_t timeUs = PictureTime(*picture);
    if (timeUs < discardBeforeUs_) {
        lastSkipped_ = HeldPicture{std::move(picture), timeUs};
        return false;
    }
    held_ = HeldPicture{std::move(picture), timeUs};
    return true;
}

int64_t ChannelPipeline::PictureTime(const AVFrame& picture) {
    const int64_t pts = picture.pts != AV_NOPTS_VALUE ? picture.pts : picture.best_effort_timestamp;
    int64_t timeUs = timeline_.GroupTimeOf(position_, static_cast<uint64_t>(pts));
    // A time stamp of 400 ms after one of 440 ms counts as 440 ms, so picture times never fall
    // between restarts.
    if (timeUs < lastPictureUs_) {
        if (!backwardsLogged_) {
            backwardsLogged_ = true;
            CLog::Write(CLog::GetInstance(), 2, "channel %d: time stamps run backwards; held at the last one",
                        position_);
        }
        timeUs = lastPictureUs_;
    }
    lastPictureUs_ = timeUs;
    return timeUs;
}

// Reverse play: the key frame before the last one shown, at or before the
// clock, found by seeking (the readers' own backward stepping is not used,
// since it goes different ways in different readers).
void ChannelPipeline::FetchEarlierKeyFrame(int64_t positionUs) {
    // Stepping 1 us below the last key frame shown keeps it from being found again, while a clock
    // already further back skips the key frames in between.
    int64_t targetUs = std::min(positionUs, lastShownKeyUs_ - 1);
    for (;;) {
        const bool fromBeginning = targetUs < offsetUs_;
        const bool sought = fromBeginning ? reader_->SeekBegin()
                                          : reader_->SeekKeyFrame(timeline_.PtsAt(position_, targetUs));
        MediaFrame frame;
        if (!sought || !ReadKeyPacket(frame)) {
            reverseDone_ = true;
            return;
        }
        const int64_t keyUs = timeline_.GroupTimeOf(position_, frame.pts);
        if (keyUs < lastShownKeyUs_) {
            if (watermark_ && WatermarkMonitor::Checking())
                watermark_->Note(keyUs, reader_->Watermarked(*frame.packet));
            AVFramePtr picture = DecodeAlone(*frame.packet);
            if (!picture) {
                lastShownKeyUs_ = keyUs;  // the next fetch goes further back
                return;
            }
            decoded_.fetch_add(1);
            notifier_.PictureSize(position_, picture->width, picture->height);
            held_ = HeldPicture{std::move(picture), keyUs};
            return;
        }
        if (fromBeginning) {
            reverseDone_ = true;
            return;
        }
        // The seek landed no earlier than the last one shown, so the target moves back: with key
        // frames 2 s apart, from 5.9 s to 3.9 s.
        targetUs -= gopUs_ > 0 ? gopUs_ : kDefaultKeyStepUs;
    }
}

bool ChannelPipeline::ReadKeyPacket(MediaFrame& frame) {
    int errorsInRow = 0;
    for (;;) {
        const ChannelReader::ReadStatus status = reader_->Read(frame);
        if (status == ChannelReader::ReadStatus::Error && ++errorsInRow < kReadErrorsToEnd) continue;
        if (status != ChannelReader::ReadStatus::Frame) return false;
        errorsInRow = 0;
        if (frame.kind == MediaFrame::Kind::Video && frame.key && frame.packet) return true;
    }
}

// Decodes a key frame without its neighbours. The first flush removes leftovers, SendEnd makes the
// decoder give out the picture instead of waiting for more packets, and the last flush readies it
// for the next call.
AVFramePtr ChannelPipeline::DecodeAlone(const AVPacket& packet) {
    decoder_.Flush();
    decoder_.Send(packet);
    CountPackets();
    decoder_.SendEnd();
    AVFramePtr picture;
    if (!decoder_.Receive(picture)) picture.reset();
    decoder_.Flush();
    return picture;
}

// Copies the decoder's counts into atomics, so that Counters can be read from other threads
// without touching the decoder.
void ChannelPipeline::CountPackets() {
    packets_.store(decoder_.PacketsDecoded());
    keyPackets_.store(decoder_.KeyPacketsDecoded());
}

// Called with the mutex held and returns with it held, but renders and presents without it. The
// generation and adjustments are taken first; the shared pointer keeps the adjustments alive if
// the session replaces them meanwhile.
void ChannelPipeline::Present(std::unique_lock<std::mutex>& lock, AVFramePtr picture) {
    const uint64_t generation = seenGeneration_;
    const SessionCallbacks callbacks = control_.callbacks;
    std::shared_ptr<const PictureAdjustments> adjust = control_.adjustments[static_cast<size_t>(position_)];
    lock.unlock();
    static const PictureAdjustments kPlain;
    if (RenderAndPresent(*picture, generation, callbacks, adjust ? *adjust : kPlain)) {
        std::lock_guard<std::mutex> pictureLock(pictureMutex_);
        lastPicture_ = std::move(picture);
    }
    lock.lock();
}

bool ChannelPipeline::RenderAndPresent(const AVFrame& picture, uint64_t generation,
                                       const SessionCallbacks& callbacks, const PictureAdjustments& adjust) {
    QImage image;
    // Without a sink nothing is rendered, yet a picture that is not stale still counts as
    // accepted, so Present keeps it for LastPicture.
    if (sink_) {
        DisplayHook display;
        if (callbacks.display)
            display = [&](QPainter& painter, int width, int height) {
                callbacks.display(position_, &painter, width, height, 0, 0, 0, 0, adjust.mirror ? 1 : 0,
                                  callbacks.displayContext);
            };
        RenderRequest request;
        request.target = sink_->targetSize();
        request.format = RenderFormat();
        request.display = &display;
        request.adjust = &adjust;
        if (watermark_) request.moreTexts = &watermark_->Marker();
        image = renderer_.Render(picture, request);
        if (!image.isNull()) rendered_.fetch_add(1);
    }
    // The check and the hand-over share one lock with ClearIfDrawn, so a clear cannot slip in
    // between them.
    std::lock_guard<std::mutex> presentLock(presentMutex_);
    // A stop or a seek since the picture was taken makes it stale.
    if (!control_.MayPresent(generation)) return false;
    if (!image.isNull()) {
        sink_->present(std::move(image));
        drawn_ = true;
        presented_.fetch_add(1);
    }
    return true;
}

// Renders the last picture again, which picks up the sink's present size and the latest
// adjustments; does nothing before the first picture.
void ChannelPipeline::Redraw(std::unique_lock<std::mutex>& lock) {
    AVFramePtr picture = LastPicture();
    if (picture) Present(lock, std::move(picture));
}

void ChannelPipeline::ClearIfDrawn() {
    std::lock_guard<std::mutex> presentLock(presentMutex_);
    // RenderAndPresent sets drawn_ only after handing the sink a picture, so no separate test for
    // a sink is needed.
    if (drawn_) sink_->clear();
}

AVFramePtr ChannelPipeline::LastPicture() const {
    std::lock_guard<std::mutex> lock(pictureMutex_);
    // A separate reference, so that the thread can replace lastPicture_ while the caller still
    // uses the result.
    return lastPicture_ ? ReferenceFrame(*lastPicture_) : nullptr;
}

PipelineCounters ChannelPipeline::Counters() const {
    PipelineCounters counters;
    counters.decoded = decoded_.load();
    counters.rendered = rendered_.load();
    counters.presented = presented_.load();
    counters.packetsDecoded = packets_.load();
    counters.keyPacketsDecoded = keyPackets_.load();
    return counters;
}

}  // namespace zentho
