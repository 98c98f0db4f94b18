// The sound of a session: the frames of its sound channel, handed over by
// that channel's pipeline when the clock reaches them, decoded, scaled by
// the volume and queued to the output, kept within 200 ms of the clock by
// dropping samples or queuing silence. The video clock leads. Safe from any
// thread; decoding runs on the sound channel's pipeline thread, which hands
// over every frame that fell due at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "outside/zentho/media/audio_decoder.h"
#include "outside/zentho/play/audio_output.h"

namespace zentho {

class AudioPipeline {
public:
    // `makeOutput` gives the output when sound is switched on.
    explicit AudioPipeline(std::function<std::shared_ptr<AudioOutput>()> makeOutput);
    ~AudioPipeline();
    AudioPipeline(const AudioPipeline&) = delete;
    AudioPipeline& operator=(const AudioPipeline&) = delete;

    // Sound from the channel at `position`; false when its coding has no
    // decoder here. Another channel's sound stops first.
    bool Start(int position, const AudioFormat& format, bool paused);
    void Stop();
    // The position whose sound plays; -1 when off.
    int Position() const { return position_.load(); }
    // 0..100; more counts as 100.
    void SetVolume(int volume);
    void Pause(bool on);
    // A seek, a change of rate or direction: what was queued goes, and the
    // next frame starts the sound afresh.
    void Restart();

    // A frame of the sound channel as read, due at `timeUs`.
    struct DueFrame {
        int64_t timeUs = 0;
        const uint8_t* data = nullptr;
        size_t size = 0;
    };
    // The frames of the sound channel that fell due, oldest first, the clock
    // standing at `clockUs`; `position` is the channel handing them over.
    // They reach the output in one piece, with the silence kept in step.
    void Deliver(int position, int64_t clockUs, const std::vector<DueFrame>& frames);

private:
    // Decodes one frame onto the batch (lock held).
    void Take(const DueFrame& frame, int64_t clockUs);
    void QueueSilence(int64_t samples);  // onto the batch, lock held

    const std::function<std::shared_ptr<AudioOutput>()> makeOutput_;
    std::atomic<int> position_{-1};
    std::mutex mutex_;
    std::shared_ptr<AudioOutput> output_;
    std::unique_ptr<AudioDecoder> decoder_;
    int volume_ = 100;
    bool anchored_ = false;
    int64_t queuedToUs_ = 0;  // the channel time the queued sound reaches
    std::vector<int16_t> samples_;
    std::vector<int16_t> batch_;  // what one Deliver queues
};

}  // namespace zentho
