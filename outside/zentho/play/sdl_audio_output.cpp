/*
 * Plays samples by pushing them into SDL's own queue, with no audio callback. StartAudioSystem has
 * to succeed before Open can; each output then owns one device, and id 0 marks it closed. While
 * closed, Queue, Pause and Clear do nothing and BufferedMs gives 0. One lock covers the subsystem
 * state, another in each output covers its device and sample count.
 */
#include "outside/zentho/play/sdl_audio_output.h"

#include <SDL.h>

#include "foundation/helpers/log.h"

namespace zentho {

namespace {

std::mutex g_systemMutex;
bool g_systemStarted = false;
bool g_systemFailureLogged = false;

}  // namespace

bool StartAudioSystem() {
    std::lock_guard<std::mutex> lock(g_systemMutex);
    // SDL counts the starts of a subsystem; this flag keeps them to one, so the single quit in
    // StopAudioSystem balances it.
    if (g_systemStarted) return true;
    // SDL would otherwise catch SIGINT and SIGTERM and turn them into quit
    // events nobody reads, and the player could no longer be terminated.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    g_systemStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!g_systemStarted && !g_systemFailureLogged) {
        g_systemFailureLogged = true;
        CLog::Write(CLog::GetInstance(), 1, "no audio driver (%s): sound goes nowhere", SDL_GetError());
    }
    return g_systemStarted;
}

void StopAudioSystem() {
    std::lock_guard<std::mutex> lock(g_systemMutex);
    if (!g_systemStarted) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_systemStarted = false;
}

bool AudioSystemStarted() {
    std::lock_guard<std::mutex> lock(g_systemMutex);
    return g_systemStarted;
}

SdlAudioOutput::~SdlAudioOutput() { Close(); }

bool SdlAudioOutput::Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_ != 0) return true;
    // Takes the subsystem lock while holding mutex_, so nothing may call an output with the
    // subsystem lock held.
    if (!AudioSystemStarted()) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = 8000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        CLog::Write(CLog::GetInstance(), 1, "no audio device: %s", SDL_GetError());
        return false;
    }
    queued_ = 0;
    // SDL opens a device paused; without this the queue would never drain.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::Queue(const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_ == 0 || count == 0) return;
    if (SDL_QueueAudio(device_, samples, static_cast<Uint32>(count * sizeof(int16_t))) == 0)
        queued_ += static_cast<int64_t>(count);
}

int64_t SdlAudioOutput::BufferedMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_ == 0) return 0;
    // Bytes to samples to milliseconds, at 8 samples each: 3200 bytes are 1600 samples, or 200 ms.
    return static_cast<int64_t>(SDL_GetQueuedAudioSize(device_) / sizeof(int16_t)) / 8;
}

void SdlAudioOutput::Pause(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_ != 0) SDL_PauseAudioDevice(device_, on ? 1 : 0);
}

void SdlAudioOutput::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // queued_ stays as it is, since it counts samples accepted, not samples still waiting.
    if (device_ != 0) SDL_ClearQueuedAudio(device_);
}

void SdlAudioOutput::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

bool SdlAudioOutput::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return device_ != 0;
}

int64_t SdlAudioOutput::QueuedSamples() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_;
}

}  // namespace zentho
