// Sound through SDL2: one device per session while sound is on (8000 Hz mono
// AUDIO_S16SYS, SDL converting to what the device takes), fed with
// SDL_QueueAudio. The audio subsystem is started by the first
// AVPLAY_Initialize and stopped by the last AVPLAY_UnInitialize.
#pragma once

#include <cstdint>
#include <mutex>

#include "outside/zentho/play/audio_output.h"

namespace zentho {

// False (logged once) when SDL has no audio driver here.
bool StartAudioSystem();
void StopAudioSystem();
bool AudioSystemStarted();

class SdlAudioOutput final : public AudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;

    bool Open() override;
    void Queue(const int16_t* samples, size_t count) override;
    int64_t BufferedMs() override;
    void Pause(bool on) override;
    void Clear() override;
    void Close() override;

    bool IsOpen() const;
    // Samples queued since the device opened.
    int64_t QueuedSamples() const;

private:
    mutable std::mutex mutex_;
    uint32_t device_ = 0;  // SDL_AudioDeviceID; 0: closed
    int64_t queued_ = 0;
};

}  // namespace zentho
