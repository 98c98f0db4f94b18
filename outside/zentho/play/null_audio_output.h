// An audio output without a device: it keeps every sample it is given, for
// tests, and plays them at 8 samples per ms of its time source, so the
// buffered amount behaves as a device's would under a manual clock.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "outside/zentho/play/audio_output.h"
#include "outside/zentho/play/time_source.h"

namespace zentho {

class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(std::shared_ptr<TimeSource> source);

    bool Open() override;
    void Queue(const int16_t* samples, size_t count) override;
    int64_t BufferedMs() override;
    void Pause(bool on) override;
    void Clear() override;
    void Close() override;

    // Every sample queued since the last Forget.
    std::vector<int16_t> Samples() const;
    void Forget();
    bool IsOpen() const;
    int OpenCount() const;

private:
    void Drain();  // lock held

    const std::shared_ptr<TimeSource> source_;
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    int64_t bufferedSamples_ = 0;
    int64_t drainedAtUs_ = 0;
    bool paused_ = false;
    bool open_ = false;
    int opens_ = 0;
};

}  // namespace zentho
