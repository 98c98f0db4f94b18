/*
 * Keeps the process-wide table of playback sessions and picks the clock and sound output that a
 * new session gets. An override set here is handed to later callers as one shared object, and
 * setting null brings the default back. One mutex guards both overrides and the record of whether
 * the last device opened.
 */
#include "outside/zentho/play/playback_sessions.h"

#include <mutex>

#include "foundation/helpers/log.h"
#include "outside/zentho/base/engine_handle_ids.h"
#include "outside/zentho/play/null_audio_output.h"
#include "outside/zentho/play/sdl_audio_output.h"

namespace zentho {

namespace {

std::mutex g_sourceMutex;
std::shared_ptr<TimeSource> g_source;
std::shared_ptr<AudioOutput> g_audioOutput;
bool g_noDeviceLogged = false;
bool g_lastSoundWithoutDevice = false;

}  // namespace

core::HandleTable<PlaybackSession>& PlaybackSessions() {
    static core::HandleTable<PlaybackSession> table(EngineHandleIds());
    return table;
}

void CloseAllPlaybackSessions() {
    for (const auto& session : PlaybackSessions().RemoveAll()) session->Close();
}

std::shared_ptr<TimeSource> NewSessionTimeSource() {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    return g_source ? g_source : SteadyTimeSource();
}

void SetNewSessionTimeSource(std::shared_ptr<TimeSource> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

std::shared_ptr<AudioOutput> NewSessionAudioOutput(std::shared_ptr<TimeSource> source) {
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        if (g_audioOutput) return g_audioOutput;
    }
    // The device opens with the lock released, so a slow open does not hold up the other
    // functions; an override set meanwhile counts from the next call.
    auto device = std::make_shared<SdlAudioOutput>();
    const bool opened = device->Open();
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    // Written on success too, so a later device that opens turns the answer back to false.
    g_lastSoundWithoutDevice = !opened;
    if (opened) return device;
    if (!g_noDeviceLogged) {
        g_noDeviceLogged = true;
        CLog::Write(CLog::GetInstance(), 1, "%s", "no audio device: sound is not played");
    }
    return std::make_shared<NullAudioOutput>(std::move(source));
}

bool LastSoundFoundNoDevice() {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    return g_lastSoundWithoutDevice;
}

void SetNewSessionAudioOutput(std::shared_ptr<AudioOutput> output) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_audioOutput = std::move(output);
}

}  // namespace zentho
