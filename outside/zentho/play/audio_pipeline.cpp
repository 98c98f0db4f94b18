/*
 * Decodes the sound frames that fell due, fits them to the clock and hands them to the output as
 * one batch. It keeps a running channel time that the queued sound reaches, and compares it with
 * the clock to decide on silence or dropped samples; a fresh start or a seek clears the anchor, so
 * that the next suitable frame sets that time anew. One mutex covers the output, decoder and
 * batch, while the position can be read without it.
 */
#include "outside/zentho/play/audio_pipeline.h"

#include <algorithm>

namespace zentho {

namespace {

constexpr int64_t kMaxDriftUs = 200'000;
// A frame ending this far behind the clock when the sound starts afresh was
// read before a seek: anchoring on it would queue silence for the jump.
constexpr int64_t kStaleFrameUs = 1'000'000;
constexpr int64_t kUsPerSample = 1'000'000 / kOutputSampleRate;

}  // namespace

AudioPipeline::AudioPipeline(std::function<std::shared_ptr<AudioOutput>()> makeOutput)
    : makeOutput_(std::move(makeOutput)) {}

AudioPipeline::~AudioPipeline() { Stop(); }

bool AudioPipeline::Start(int position, const AudioFormat& format, bool paused) {
    // Created before the lock and before the old output closes, so a format without a decoder
    // leaves the current sound playing.
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::Create(format);
    if (!decoder) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (output_) output_->Close();
    output_ = makeOutput_();
    if (!output_ || !output_->Open()) {
        output_.reset();
        return false;
    }
    output_->Pause(paused);
    decoder_ = std::move(decoder);
    anchored_ = false;
    position_.store(position);
    return true;
}

void AudioPipeline::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    position_.store(-1);
    if (output_) output_->Close();
    output_.reset();
    decoder_.reset();
}

void AudioPipeline::SetVolume(int volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    volume_ = std::clamp(volume, 0, 100);
}

void AudioPipeline::Pause(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (output_) output_->Pause(on);
}

void AudioPipeline::Restart() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (decoder_) decoder_->Flush();
    if (output_) output_->Clear();
    anchored_ = false;
}

void AudioPipeline::QueueSilence(int64_t samples) {
    batch_.insert(batch_.end(), static_cast<size_t>(samples), 0);
    queuedToUs_ += samples * kUsPerSample;
}

void AudioPipeline::Deliver(int position, int64_t clockUs, const std::vector<DueFrame>& frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Sound may have been switched off or to another channel since the caller collected these
    // frames.
    if (position != position_.load() || !decoder_ || !output_) return;
    batch_.clear();
    for (const DueFrame& frame : frames) Take(frame, clockUs);
    if (!batch_.empty()) output_->Queue(batch_.data(), batch_.size());
}

void AudioPipeline::Take(const DueFrame& frame, int64_t clockUs) {
    samples_.clear();
    decoder_->Decode(frame.data, frame.size, samples_);
    if (!anchored_) {
        const int64_t endUs = frame.timeUs + static_cast<int64_t>(samples_.size()) * kUsPerSample;
        if (clockUs - endUs > kStaleFrameUs) return;
        anchored_ = true;
        queuedToUs_ = frame.timeUs;
    }
    // Behind the clock (frames missing, a slow start): silence keeps the
    // sound in step; the frame's own time bounds it.
    const int64_t behindUs = std::min(clockUs, frame.timeUs) - queuedToUs_;
    // With sound queued to 0, a frame due at 900 ms and the clock at 1,000 ms, 900 ms of silence
    // goes in: 7,200 samples at 125 us each.
    if (behindUs > kMaxDriftUs) QueueSilence(behindUs / kUsPerSample);
    // Ahead of it (frames longer than their spacing): samples are dropped.
    const int64_t aheadUs = queuedToUs_ + static_cast<int64_t>(samples_.size()) * kUsPerSample - clockUs;
    // The excess is measured to the clock itself, not to the tolerance: 220 ms ahead drops up to
    // 1,760 samples, but no more than this frame holds.
    if (aheadUs > kMaxDriftUs) {
        const auto drop = std::min<size_t>(samples_.size(), static_cast<size_t>(aheadUs / kUsPerSample));
        samples_.resize(samples_.size() - drop);
    }
    if (samples_.empty()) return;
    if (volume_ < 100)
        for (int16_t& sample : samples_) sample = static_cast<int16_t>(sample * volume_ / 100);
    batch_.insert(batch_.end(), samples_.begin(), samples_.end());
    queuedToUs_ += static_cast<int64_t>(samples_.size()) * kUsPerSample;
}

}  // namespace zentho
