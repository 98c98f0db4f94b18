/*
 * Loads a whole WAV into memory, queues it on an SDL device and polls every 50 ms until the queue
 * is empty. Play, the drain check and the destructor all go through CloseDevice, so a nonzero
 * device_ marks a sound in progress. The audio subsystem starts with the first Play and is kept
 * until destruction.
 */
#include "tools/convert/sound_file_player.h"

#include <SDL.h>

#include "foundation/helpers/log.h"

SoundFilePlayer::SoundFilePlayer(QObject* parent) : QObject(parent) {
    drainTimer_.setInterval(50);
    connect(&drainTimer_, &QTimer::timeout, this, [this] { CheckDrained(); });
}

SoundFilePlayer::~SoundFilePlayer() {
    CloseDevice();
    if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundFilePlayer::Play(const QString& path) {
    CloseDevice();
    if (!audioInitialised_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            CLog::Write(CLog::GetInstance(), 2, "SoundFilePlayer: no audio: %s", SDL_GetError());
            return false;
        }
        audioInitialised_ = true;
    }
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.toUtf8().constData(), &spec, &samples, &length) == nullptr) {
        CLog::Write(CLog::GetInstance(), 2, "SoundFilePlayer: %s not played: %s", path.toUtf8().constData(),
                    SDL_GetError());
        return false;
    }
    // SDL_QueueAudio works only on a device opened without a callback.
    spec.callback = nullptr;  // queued samples
    device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    const bool queued = device_ != 0 && SDL_QueueAudio(device_, samples, length) == 0;
    // SDL_QueueAudio has copied the samples, so the buffer goes whether or not queueing worked.
    SDL_FreeWAV(samples);
    if (!queued) {
        CLog::Write(CLog::GetInstance(), 2, "SoundFilePlayer: no device for %s: %s", path.toUtf8().constData(),
                    SDL_GetError());
        CloseDevice();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    drainTimer_.start();
    return true;
}

void SoundFilePlayer::CloseDevice() {
    drainTimer_.stop();
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SoundFilePlayer::CheckDrained() {
    if (device_ == 0 || SDL_GetQueuedAudioSize(device_) > 0) return;
    // Closed before the callback, so onFinished finds IsPlaying false and may call Play again.
    CloseDevice();
    if (onFinished) onFinished();
}
