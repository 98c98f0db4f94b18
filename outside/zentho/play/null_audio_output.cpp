/*
 * Imitates a device by arithmetic: nothing plays, but Drain takes off the samples that would have
 * played since the last call. Queue, BufferedMs and Pause drain first, so the buffered amount is
 * current when they use it. The recorded samples are separate from that amount: Clear and Close
 * reset the amount alone.
 */
#include "outside/zentho/play/null_audio_output.h"

#include <algorithm>

namespace zentho {

namespace {

constexpr int64_t kSamplesPerMs = 8;

}  // namespace

NullAudioOutput::NullAudioOutput(std::shared_ptr<TimeSource> source) : source_(std::move(source)) {}

bool NullAudioOutput::Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    ++opens_;
    bufferedSamples_ = 0;
    drainedAtUs_ = source_->NowUs();
    return true;
}

void NullAudioOutput::Drain() {
    const int64_t now = source_->NowUs();
    // Whole samples only; the rest of the time counts towards the next one.
    const int64_t played = paused_ ? 0 : (now - drainedAtUs_) * kSamplesPerMs / 1000;
    // Moves on only by the time of the whole samples played: after 300 us, 2 samples have played,
    // the mark advances 250 us and 50 us carry over.
    drainedAtUs_ = paused_ ? now : drainedAtUs_ + played * 1000 / kSamplesPerMs;
    // Time that passes with an empty buffer is not charged to samples queued later.
    bufferedSamples_ = std::max<int64_t>(0, bufferedSamples_ - played);
}

void NullAudioOutput::Queue(const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    Drain();
    samples_.insert(samples_.end(), samples, samples + count);
    bufferedSamples_ += static_cast<int64_t>(count);
}

int64_t NullAudioOutput::BufferedMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    Drain();
    return bufferedSamples_ / kSamplesPerMs;
}

void NullAudioOutput::Pause(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drained under the old state, so time before the switch counts as played or paused correctly.
    Drain();
    paused_ = on;
}

void NullAudioOutput::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    bufferedSamples_ = 0;
    drainedAtUs_ = source_->NowUs();
}

void NullAudioOutput::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    bufferedSamples_ = 0;
}

std::vector<int16_t> NullAudioOutput::Samples() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return samples_;
}

void NullAudioOutput::Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    samples_.clear();
}

bool NullAudioOutput::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

int NullAudioOutput::OpenCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
}

}  // namespace zentho
