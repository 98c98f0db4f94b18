/*
 * Opens a group of channels as one session and turns each call into a change of shared state that
 * the pipeline threads follow. Most changes go through Command, which takes the session's lock,
 * applies them, drops old end reports and wakes the pipelines; sound is told afterwards, with the
 * lock released. Channel facts are copied at opening, because the readers move into the pipelines.
 * Close joins the threads before anything they use is destroyed.
 */
#include "outside/zentho/play/playback_session.h"

#include <algorithm>
#include <cstring>

#include "foundation/helpers/log.h"
#include "outside/zentho/media/crop_stage.h"
#include "outside/zentho/read/first_frame_picture.h"
#include "outside/zentho/play/first_gps_fix.h"
#include "outside/zentho/play/playback_sessions.h"
#include "outside/zentho/read/reader_timeline.h"
#include "outside/zentho/media/snapshot_writer.h"

namespace zentho {

// A channel that does not open leaves a null at its place, so positions keep matching the request.
// One opened channel is enough for 0; none gives 1, and status 2 ends the whole opening at once.
// The result is set only on success.
int PlaybackSession::Open(LoadedModule& module, const OpenRequest& request, std::shared_ptr<TimeSource> source,
                          std::shared_ptr<PlaybackSession>& out) {
    std::vector<std::unique_ptr<ChannelReader>> readers(static_cast<size_t>(request.count));
    bool any = false;
    for (int i = 0; i < request.count; ++i) {
        const int status = ChannelReader::Open(module, request.paths[i], request.channels[i], request.keys,
                                               request.keyCount, readers[i]);
        if (status == 2) return 2;  // the readers opened so far close on the way out
        if (status == 0) any = true;
        else readers[i].reset();
    }
    if (!any) return 1;
    out.reset(new PlaybackSession(module, std::move(readers), request, std::move(source)));
    return 0;
}

PlaybackSession::PlaybackSession(LoadedModule& module, std::vector<std::unique_ptr<ChannelReader>> readers,
                                 const OpenRequest& request, std::shared_ptr<TimeSource> source)
    : module_(module),
      opened_(readers.size()),
      keyBytes_(reinterpret_cast<const char*>(request.keys),
                reinterpret_cast<const char*>(request.keys) + sizeof(ZIDERO_KEY) * request.keyCount),
      timeline_(TimelineOf(readers)),
      notifier_(static_cast<int>(readers.size())) {
    // Copied now, since the readers are about to be handed to the pipelines' threads and the
    // queries below answer from these copies.
    for (size_t i = 0; i < readers.size(); ++i) {
        if (!readers[i]) continue;
        OpenedChannel& channel = opened_[i].emplace();
        channel.path = request.paths[i];
        channel.channel = request.channels[i];
        channel.fileInfo = readers[i]->FileInfo();
        channel.hasTerminalInfo = readers[i]->TerminalInfo(channel.terminalInfo);
        channel.hasIONames = readers[i]->IONames(channel.ioNames);
        channel.audio = readers[i]->Audio();
        channel.audioType = readers[i]->AudioType();
    }
    // Such a session has no pipelines and no sound and serves queries only. That is why audio_ is
    // tested for null further down and PipelineAt finds nothing.
    if (request.mode != 0) {
        control_ = std::make_unique<SessionControl>(std::move(source), timeline_.DurationUs(), 0);
        idleReaders_ = std::move(readers);
        return;
    }
    const auto opened = std::count_if(readers.begin(), readers.end(), [](const auto& r) { return r != nullptr; });
    const int pipelines = static_cast<int>(opened);
    // The lambda copies source here; the next line moves it away, so the order of the two matters.
    audio_ = std::make_unique<AudioPipeline>([source] { return NewSessionAudioOutput(source); });
    control_ = std::make_unique<SessionControl>(std::move(source), timeline_.DurationUs(), pipelines);
    control_->audio = audio_.get();
    for (size_t i = 0; i < readers.size(); ++i) {
        if (!readers[i]) continue;
        PipelineSetup setup;
        // Index counts opened channels, position is the place in the request: with only positions
        // 0 and 2 opened, the second pipeline has index 1 and position 2.
        setup.index = static_cast<int>(pipelines_.size());
        setup.position = static_cast<int>(i);
        setup.sink = request.views ? request.views[i] : nullptr;
        setup.decoderThreads = DecoderThreadsFor(request.count);
        setup.master = static_cast<int>(i) == timeline_.Master();
        pipelines_.push_back(
            std::make_unique<ChannelPipeline>(setup, std::move(readers[i]), *control_, timeline_, notifier_));
    }
    control_->Begin();
    // No destructor runs for an object whose constructor throws, so the cleanup has to be called
    // by hand.
    try {
        for (auto& pipeline : pipelines_) pipeline->Start();
    } catch (...) {
        Close();  // the threads that did start end before the members go
        throw;
    }
}

PlaybackSession::~PlaybackSession() {
    Close();
    // Wipes the session's copy of the keys once no thread runs. Unlike a plain memset,
    // explicit_bzero is not optimised away.
    if (!keyBytes_.empty()) explicit_bzero(keyBytes_.data(), keyBytes_.size());
}

void PlaybackSession::SetHandle(int handle) {
    std::lock_guard<std::mutex> lock(control_->mutex);
    control_->handle = handle;
}

// True inside a callback run by a pipeline. Closing from there would make the thread join itself,
// so a caller can ask first.
bool PlaybackSession::OnOwnThread() const {
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(pipelines_.begin(), pipelines_.end(),
                       [&](const auto& pipeline) { return pipeline->ThreadId() == self; });
}

// The lock covers only the flag and the wake-up. It is released before the joins, because a
// pipeline needs it to notice that it should end.
void PlaybackSession::Close() {
    {
        std::lock_guard<std::mutex> lock(control_->mutex);
        control_->closing = true;
        control_->WakeAll();
    }
    for (auto& pipeline : pipelines_) pipeline->Finish();
    // Stopped after the joins, when no pipeline can hand over more sound.
    if (audio_) audio_->Stop();
    idleReaders_.clear();
}

// The time is read once, under the lock, so all clock changes of one command share the same
// moment. The mutex is not recursive: a change must not call a session method that locks it again.
template <typename Change>
void PlaybackSession::Command(Change&& change) {
    std::lock_guard<std::mutex> lock(control_->mutex);
    change(*control_, control_->NowUs());
    control_->end.Forget();
    control_->WakeAll();
}

// Only a turn from reverse makes a new order and rearms the end. Resuming after a pause keeps what
// the pipelines hold, and playing on at an end already told does not tell it again.
void PlaybackSession::Play() {
    Command([](SessionControl& control, int64_t now) {
        control.presenting = true;
        if (control.clock.Reverse()) {
            control.clock.SetReverse(now, false);
            control.NewOrder();
            control.end.Rearm();
        }
        control.clock.SetRunning(now, true);
    });
    RestartSound();
}

// Ends at position 0, halted and facing forward; the rate is kept.
void PlaybackSession::Stop() {
    Command([](SessionControl& control, int64_t now) {
        control.presenting = false;
        control.clock.SetRunning(now, false);
        control.clock.SetReverse(now, false);
        control.clock.SeekTo(now, 0);
        control.NewOrder();
        control.end.Rearm();
    });
    RestartSound();
    // Cleared after the new order is out. The other way round, a picture still being rendered
    // under the old order could be presented over the background.
    for (auto& pipeline : pipelines_) pipeline->ClearIfDrawn();
}

// Makes no new order, so the pipelines keep their place. Pause(false) sets the clock running
// whatever halted it, a Stop included.
void PlaybackSession::Pause(bool on) {
    Command([on](SessionControl& control, int64_t now) {
        control.presenting = true;
        control.clock.SetRunning(now, !on);
    });
    if (audio_) audio_->Pause(on);
}

// Mode 0 plays in reverse; any other value is the same as Play.
void PlaybackSession::PlayBack(int mode) {
    if (mode != 0) {
        Play();
        return;
    }
    Command([](SessionControl& control, int64_t now) {
        control.presenting = true;
        if (!control.clock.Reverse()) {
            control.clock.SetReverse(now, true);
            control.NewOrder();
            control.end.Rearm();
        }
        control.clock.SetRunning(now, true);
    });
    RestartSound();
}

void PlaybackSession::SetPlayRate(int rate) {
    Command([rate](SessionControl& control, int64_t now) {
        // Taken before the rate changes and compared afterwards. A new order is made only when the
        // switch between all pictures and key frames alone flips; otherwise the clock's new speed
        // is enough.
        const bool keyFramesOnly = KeyFramesOnlyAt(control.clock.Reverse(), control.clock.Rate());
        control.clock.SetRate(now, rate);
        if (KeyFramesOnlyAt(control.clock.Reverse(), control.clock.Rate()) != keyFramesOnly) control.NewOrder();
    });
    RestartSound();
}

void PlaybackSession::SetPlayTime(int ms) {
    Command([ms](SessionControl& control, int64_t now) {
        control.presenting = true;
        // Widened before multiplying: 3000000 ms are 3000000000 us, more than a 32-bit int holds.
        // Direction and running state stay as they were.
        control.clock.SeekTo(now, int64_t{ms} * 1000);
        control.NewOrder();
        control.end.Rearm();
    });
    RestartSound();
}

int PlaybackSession::PlayTimeMs() const {
    std::lock_guard<std::mutex> lock(control_->mutex);
    return static_cast<int>(control_->clock.PositionUs(control_->NowUs()) / 1000);
}

// Compared in group time, since each channel's pts has its own base. Gives -1 when no pipeline has
// shown a picture yet, while a picture at 0 us gives 0.
int PlaybackSession::LatestPictureMs() const {
    int64_t latestUs = -1;
    for (const auto& pipeline : pipelines_)
        if (const AVFramePtr picture = pipeline->LastPicture())
            latestUs = std::max(latestUs, timeline_.GroupTimeOf(pipeline->Position(), PictureSourcePts(*picture)));
    return latestUs < 0 ? -1 : static_cast<int>(latestUs / 1000);
}

void PlaybackSession::AdjustedWnd() {
    Command([](SessionControl& control, int64_t) {
        control.presenting = true;
        // With the clock running the next picture fills the changed window anyway; a halted one
        // needs the current picture drawn again.
        if (!control.clock.Running()) control.redraw += 1;
    });
}

void PlaybackSession::FileInfo(ZIDERO_FILE_INFO& out) const {
    const auto first = std::find_if(opened_.begin(), opened_.end(), [](const auto& c) { return c.has_value(); });
    // Some channel is always present, as Open refuses a group with none. Its record is the base,
    // and the group's own start, duration and pts then replace the single file's.
    out = (*first)->fileInfo;
    out.start = timeline_.Start();
    out.durationMs = static_cast<uint32_t>(timeline_.DurationUs() / 1000);
    const TimelineChannel& master = timeline_.Channel(timeline_.Master());
    // Computed signed, then cast back: a master first pts of 5000000 with an offset of 200000
    // gives 4800000.
    out.firstPts = static_cast<uint64_t>(static_cast<int64_t>(master.firstPts) - master.offsetUs);
    out.lastPts = 0;
}

// The first channel that has the information answers for the group; without any, the output is
// zeroed and 1 returned.
int PlaybackSession::TerminalInfo(ZIDERO_TERMINAL_INFO& out) const {
    for (const auto& channel : opened_)
        if (channel && channel->hasTerminalInfo) {
            out = channel->terminalInfo;
            return 0;
        }
    out = {};
    return 1;
}

int PlaybackSession::IONames(ZIDERO_IO_NAME& out) const {
    for (const auto& channel : opened_)
        if (channel && channel->hasIONames) {
            out = channel->ioNames;
            return 0;
        }
    out = {};
    return 1;
}

int PlaybackSession::VideoSize(int position, int& width, int& height) const {
    // Checked here because the notifier's at() would throw for a position out of range.
    if (position < 0 || position >= static_cast<int>(opened_.size())) return 1;
    return notifier_.Size(position, width, height) ? 0 : 1;
}

int PlaybackSession::ReadFirstGps(int startMs, int maxFrames, ZIDERO_GPS_INFO& out) const {
    const int master = timeline_.Master();
    if (maxFrames <= 0 || !opened_.at(master)) return 1;
    // A negative start counts as 0. The group time is turned into the master's pts, the base in
    // which the scan compares frames.
    const uint64_t startPts = timeline_.PtsAt(master, int64_t{std::max(startMs, 0)} * 1000);
    return ReadFirstGpsFix(module_, opened_[master]->path, opened_[master]->channel, Keys(), KeyCount(), startPts,
                           maxFrames, out);
}

int PlaybackSession::CaptureBmp(int position, const std::string& path) const {
    const ChannelPipeline* pipeline = PipelineAt(position);
    if (!pipeline) return 1;
    const AVFramePtr picture = pipeline->LastPicture();
    if (!picture) return 1;
    // Only the pointer is copied under the lock; rendering and writing run without it. Published
    // adjustments are const and replaced whole, so this set cannot change meanwhile.
    std::shared_ptr<const PictureAdjustments> adjust;
    {
        std::lock_guard<std::mutex> lock(control_->mutex);
        adjust = control_->adjustments[static_cast<size_t>(position)];
    }
    // Colour, mirror and texts at source size; the zoom rectangle is the view's only.
    RenderRequest request;
    request.target = QSize(picture->width, picture->height);
    request.fast = false;
    request.adjust = adjust.get();
    request.cropping = false;
    // A renderer of its own, as the pipeline's belongs to the pipeline's thread.
    PictureRenderer renderer;
    return WritePictureFile(renderer.Render(*picture, request), path) ? 0 : 1;
}

int PlaybackSession::FirstFrameBmp(const std::string& path, QImage* picture) const {
    if (!opened_.at(0)) return 1;
    return WriteFirstFramePicture(module_, opened_[0]->path, opened_[0]->channel, Keys(), KeyCount(), path,
                                  picture);
}

void PlaybackSession::SetInitDrawReceiver(QObject* receiver, UINT message) {
    notifier_.SetReceiver(receiver, message);
}

void PlaybackSession::SetDisplayCallback(void* context, AVPLAY_DISPLAY_CALLBACK callback) {
    // Callback and context change under one lock, so a pipeline cannot pair the new function with
    // the old context.
    std::lock_guard<std::mutex> lock(control_->mutex);
    control_->callbacks.display = callback;
    control_->callbacks.displayContext = context;
}

void PlaybackSession::SetDataCallback(void* context, AVPLAY_DATA_CALLBACK callback) {
    std::lock_guard<std::mutex> lock(control_->mutex);
    control_->callbacks.data = callback;
    control_->callbacks.dataContext = context;
}

void PlaybackSession::SetEndCallback(void* context, AVPLAY_END_CALLBACK callback) {
    std::lock_guard<std::mutex> lock(control_->mutex);
    control_->callbacks.end = callback;
    control_->callbacks.endContext = context;
}

int PlaybackSession::SetMirror(int position, bool on) {
    if (!PipelineAt(position)) return 1;
    Command([&](SessionControl&, int64_t) {
        // adjustments_ is the working copy, edited under the lock. Pipelines see a change only
        // once it is published.
        adjustments_[static_cast<size_t>(position)].mirror = on;
        PublishAdjustments(position);
    });
    return 0;
}

int PlaybackSession::SetPlayRect(int position, const RECT* rect) {
    if (!PipelineAt(position)) return 1;
    if (rect) {
        // Checked against the picture when its size is known, else kept to be
        // clamped to each picture.
        int width = 0;
        int height = 0;
        const bool empty = notifier_.Size(position, width, height) ? !ClampCrop(*rect, width, height)
                                                                  : rect->right <= rect->left || rect->bottom <= rect->top;
        if (empty) return 1;
    }
    Command([&](SessionControl&, int64_t) {
        // A null rectangle removes the zoom.
        adjustments_[static_cast<size_t>(position)].crop = rect ? std::optional<RECT>(*rect) : std::nullopt;
        PublishAdjustments(position);
    });
    return 0;
}

void PlaybackSession::SetColour(const int flags[8], const ColourValues& values) {
    // Built once, before the lock is taken, and shared by every channel flagged 1. Plain values
    // need no tables, which null stands for.
    const auto tables = values.Plain() ? nullptr : std::make_shared<const ColourTables>(values);
    Command([&](SessionControl&, int64_t) {
        for (int position = 0; position < 8; ++position) {
            if (!PipelineAt(position)) continue;
            auto& colour = adjustments_[static_cast<size_t>(position)].colour;
            const auto wanted = flags[position] == 1 ? tables : nullptr;
            // Compares pointers, so a channel without tables that is to get none is skipped.
            if (colour == wanted) continue;  // unchanged channels are not drawn again
            colour = wanted;
            PublishAdjustments(position);
        }
    });
}

// Position -1 addresses every opened channel. An overlay is known by its id: the same id replaces
// the text, and an empty text removes it.
int PlaybackSession::ShowText(int position, const TextOverlay& overlay) {
    if (position != -1 && !PipelineAt(position)) return 1;
    Command([&](SessionControl&, int64_t) {
        for (const auto& pipeline : pipelines_) {
            const int at = pipeline->Position();
            if (position != -1 && at != position) continue;
            std::vector<TextOverlay>& texts = adjustments_[static_cast<size_t>(at)].texts;
            // The texts stay sorted by id, so the search gives either the entry or the place to
            // insert: with ids 1 and 3, id 2 goes before 3.
            const auto place = std::lower_bound(texts.begin(), texts.end(), overlay.id,
                                                [](const TextOverlay& text, int id) { return text.id < id; });
            const bool present = place != texts.end() && place->id == overlay.id;
            if (overlay.text.isEmpty()) {
                if (!present) continue;
                texts.erase(place);
            } else if (present) {
                *place = overlay;
            } else {
                texts.insert(place, overlay);
            }
            PublishAdjustments(at);
        }
    });
    return 0;
}

int PlaybackSession::PlaySound(int position) {
    if (!PipelineAt(position)) return 1;
    const OpenedChannel& channel = *opened_[static_cast<size_t>(position)];
    if (channel.audio.coding == AudioCoding::None) {
        // The exchange returns the old flag, so the refusal is logged once per position even when
        // calls coincide.
        if (!soundRefusalLogged_[static_cast<size_t>(position)].exchange(true))
            CLog::Write(CLog::GetInstance(), 2, "channel %d: sound of type %d cannot be played", position,
                        channel.audioType);
        return 1;
    }
    bool paused = false;
    {
        std::lock_guard<std::mutex> lock(control_->mutex);
        // Read under the lock, which is released before Start, so that sound begun while the clock
        // is halted starts paused.
        paused = !control_->clock.Running();
    }
    // audio_ is not null here: a pipeline was found, and pipelines are created only together with
    // the sound.
    if (!audio_->Start(position, channel.audio, paused)) return 1;
    return 0;
}

void PlaybackSession::StopSound() {
    if (audio_) audio_->Stop();
}

void PlaybackSession::SetVolume(int volume) {
    if (audio_) audio_->SetVolume(volume);
}

void PlaybackSession::RestartSound() {
    if (audio_) audio_->Restart();
}

// Needs the session's lock. It stores a fresh copy instead of editing the published one, so a
// pipeline still rendering with the old set keeps it alive and unchanged.
void PlaybackSession::PublishAdjustments(int position) {
    control_->adjustments[static_cast<size_t>(position)] =
        std::make_shared<const PictureAdjustments>(adjustments_[static_cast<size_t>(position)]);
}

void PlaybackSession::SetRenderEveryFrame(bool on) {
    Command([on](SessionControl& control, int64_t) { control.renderEveryFrame = on; });
}

int PlaybackSession::Counters(int position, PipelineCounters& out) const {
    const ChannelPipeline* pipeline = PipelineAt(position);
    if (!pipeline) return 1;
    out = pipeline->Counters();
    return 0;
}

// Searched without the lock, since the list no longer changes after construction. Null for a
// channel that did not open, and for every position of a session without pipelines.
ChannelPipeline* PlaybackSession::PipelineAt(int position) const {
    for (const auto& pipeline : pipelines_)
        if (pipeline->Position() == position) return pipeline.get();
    return nullptr;
}

}  // namespace zentho
