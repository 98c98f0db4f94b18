// The playback-handle calls of the C interface: arguments checked, then the
// session of the handle, with the modules held loaded for the call.
#include <algorithm>
#include <cstring>
#include <string>

#include "outside/zentho/call_paths.h"
#include "outside/zentho/engine_modules.h"
#include "outside/zentho/base/call_barrier.h"
#include "outside/zentho/host/play_open_param.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/play/playback_sessions.h"

using zentho::Guarded;
using zentho::PlaybackSession;

namespace {

// Bounds both the group size, 1 to 16, and the channel numbers, 0 to 15; it matches the 16-element
// arrays in the signatures.
constexpr int kMaxChannels = 16;
constexpr size_t kTextField = 260;  // bytes with the terminating NUL

// body(session) for a known handle; `failure` for an unknown one.
template <typename Body>
int OnSession(const char* call, int handle, int failure, Body body) {
    // The barrier is outermost, so an exception from the module host, the lookup or the body comes
    // back as `failure`.
    return Guarded(nullptr, call, failure, [&] {
        return zentho::EngineModules::Instance().WithHost(failure, [&](const zentho::ModuleHost&) {
            const auto session = zentho::PlaybackSessions().Get(handle);
            return session ? body(*session) : failure;
        });
    });
}

// For session calls that give no status of their own. A 0 says that the handle was known and the
// body ran to its end, not that the session could do what was asked.
template <typename Body>
int Command(const char* call, int handle, Body body) {
    return OnSession(call, handle, 1, [&](PlaybackSession& session) {
        body(session);
        return 0;
    });
}

// Looks for the terminator inside the 260 bytes only, so an unterminated field is refused without
// reading past it. An empty path passes.
bool FieldFits(const char (&field)[260]) { return std::memchr(field, '\0', sizeof field) != nullptr; }

bool OpenArgumentsValid(const PlayOpenParam* param, const char paths[16][260], const int channels[16],
                        AvView views[16], int count, const ZIDERO_KEY* keys, int keyCount, int mode,
                        const int* handle) {
    if (!param || !paths || !channels || !handle || count < 1 || count > kMaxChannels) return false;
    // Null keys are accepted only with a keyCount of 0, and null views only with mode 1.
    if (keyCount < 0 || (keyCount > 0 && !keys) || (mode != 0 && mode != 1) || (mode == 0 && !views)) return false;
    // Only the first `count` entries are looked at: with a count of 4, entries 4 to 15 may hold
    // anything. A channel number given twice is not refused here.
    for (int i = 0; i < count; ++i)
        if (!FieldFits(paths[i]) || channels[i] < 0 || channels[i] >= kMaxChannels) return false;
    return true;
}

}  // namespace

int AVPLAY_OpenFile(const PlayOpenParam* param, const char paths[16][260], const int channels[16], AvView views[16],
                    int count, const ZIDERO_KEY* keys, int keyCount, int mode, int* handle) {
    // The arguments are checked inside the barrier but before the module host is asked for, so a
    // bad call never gets as far as the modules.
    return Guarded(nullptr, "AVPLAY_OpenFile", 1, [&] {
        if (!OpenArgumentsValid(param, paths, channels, views, count, keys, keyCount, mode, handle)) return 1;
        return zentho::EngineModules::Instance().WithHost(1, [&](const zentho::ModuleHost& host) {
            // The module is chosen by the name derived from `param`; a name the host does not find
            // ends the open with 1.
            zentho::LoadedModule* module = host.Find(zentho::ModuleNameOf(*param));
            if (!module) return 1;
            zentho::OpenRequest request;
            request.paths = paths;
            request.channels = channels;
            request.views = views;
            request.count = count;
            request.keys = keys;
            request.keyCount = keyCount;
            request.mode = mode;
            std::shared_ptr<PlaybackSession> session;
            // Open's status is passed on as it is, so a caller can see failures other than 1.
            const int status =
                PlaybackSession::Open(*module, request, zentho::NewSessionTimeSource(), session);
            if (status != 0) return status;
            // The session must be open before it enters the table, because other threads can find
            // it by its id from then on.
            const int id = zentho::PlaybackSessions().Add(session);
            if (id == 0) {
                // Without an id no later AVPLAY_CloseFile could reach this session, so it is
                // closed here.
                session->Close();
                return 1;
            }
            // The id exists only once the table has given it, so the session learns it after Add.
            // `*handle` is written on full success only; after a failure it keeps the caller's old
            // value.
            session->SetHandle(id);
            *handle = id;
            return 0;
        });
    });
}

// A close from one of the handle's own threads would wait for itself.
int AVPLAY_CloseFile(int handle) {
    return OnSession("AVPLAY_CloseFile", handle, 1, [&](PlaybackSession& session) {
        // Tested before Remove: a refused close leaves the handle usable.
        if (session.OnOwnThread()) return 1;
        // Removing comes before closing, so new calls no longer find the session while it closes.
        // If another close took the handle first, this one returns 1 and leaves the closing to it.
        const auto removed = zentho::PlaybackSessions().Remove(handle);
        if (!removed) return 1;
        removed->Close();
        return 0;
    });
}

int AVPLAY_Play(int handle) {
    return Command("AVPLAY_Play", handle, [](PlaybackSession& session) { session.Play(); });
}

// Goes through OnSession rather than Command because it has a refusal to report: a stop from one
// of the session's own threads returns 1 and changes nothing.
int AVPLAY_Stop(int handle) {
    return OnSession("AVPLAY_Stop", handle, 1, [](PlaybackSession& session) {
        if (session.OnOwnThread()) return 1;
        session.Stop();
        return 0;
    });
}

// Any non-zero `on` pauses; 0 resumes.
int AVPLAY_Pause(int handle, int on) {
    return Command("AVPLAY_Pause", handle, [on](PlaybackSession& session) { session.Pause(on != 0); });
}

int AVPLAY_PlayBack(int handle, int mode) {
    return Command("AVPLAY_PlayBack", handle, [mode](PlaybackSession& session) { session.PlayBack(mode); });
}

int AVPLAY_SetPlayRate(int handle, int rate) {
    return Command("AVPLAY_SetPlayRate", handle, [rate](PlaybackSession& session) { session.SetPlayRate(rate); });
}

int AVPLAY_SetPlayTime(int handle, int ms) {
    return Command("AVPLAY_SetPlayTime", handle, [ms](PlaybackSession& session) { session.SetPlayTime(ms); });
}

// Seeks first and resumes second, so play goes on from the target and not from the old position.
// It also resumes a session that was paused before the call.
int AVPLAY_SeekPlay(int handle, int ms) {
    return Command("AVPLAY_SeekPlay", handle, [ms](PlaybackSession& session) {
        session.SetPlayTime(ms);
        session.Pause(false);
    });
}

// The rate is set before play starts, so no pictures run at the previous rate. Nothing here puts
// the old rate back; a caller who wants it again has to set it.
int AVPLAY_PlayIFore(int handle) {
    return Command("AVPLAY_PlayIFore", handle, [](PlaybackSession& session) {
        session.SetPlayRate(AVPLAY_IFORE_RATE);
        session.Play();
    });
}

// A step of one millisecond past the picture shown lands on the next one,
// since a seek shows the first picture at or after its target. The seek
// comes before the pause: a pause on a session not yet shown would show
// its pictures first.
int AVPLAY_PlayOneByOne(int handle) {
    return Command("AVPLAY_PlayOneByOne", handle, [](PlaybackSession& session) {
        // Both values are read before the seek, which may change them.
        const int positionMs = session.PlayTimeMs();
        const int shownMs = session.LatestPictureMs();
        // With the position at 1000 ms and the last picture at 960, the seek goes to 1001; with
        // the last picture at 1040, ahead of the position, it goes to 1041. A negative shownMs
        // means no picture yet: the seek then goes to the position itself, without the extra
        // millisecond, so the first picture is not skipped.
        session.SetPlayTime(shownMs < 0 ? positionMs : std::max(positionMs, shownMs) + 1);
        session.Pause(true);
    });
}

// Keeps the order of AVPLAY_PlayOneByOne, seek before pause, for the same reason.
int AVPLAY_PlayFirstFrame(int handle) {
    return Command("AVPLAY_PlayFirstFrame", handle, [](PlaybackSession& session) {
        session.SetPlayTime(0);
        session.Pause(true);
    });
}

// Failure is 0 here, not 1, so an unknown handle cannot be told from a session at its beginning.
int AVPLAY_GetPlayTime(int handle) {
    return OnSession("AVPLAY_GetPlayTime", handle, 0, [](PlaybackSession& session) { return session.PlayTimeMs(); });
}

int AVPLAY_GetFileInfo(int handle, ZIDERO_FILE_INFO* info) {
    // Refused before the session is looked up, because the body dereferences the pointer.
    if (!info) return 1;
    return Command("AVPLAY_GetFileInfo", handle, [info](PlaybackSession& session) { session.FileInfo(*info); });
}

// Unlike AVPLAY_GetFileInfo this hands back the session's own status, so a known handle can still
// give a failure.
int AVPLAY_GetTerminalInfo(int handle, ZIDERO_TERMINAL_INFO* terminal) {
    if (!terminal) return 1;
    return OnSession("AVPLAY_GetTerminalInfo", handle, 1,
                     [terminal](PlaybackSession& session) { return session.TerminalInfo(*terminal); });
}

int AVPLAY_GetIOName(int handle, ZIDERO_IO_NAME* ioNames) {
    if (!ioNames) return 1;
    return OnSession("AVPLAY_GetIOName", handle, 1,
                     [ioNames](PlaybackSession& session) { return session.IONames(*ioNames); });
}

// Both outputs are required, even from a caller who wants one of them. The channel is not checked
// here; the session's status answers for it.
int AVPLAY_GetVideoSize(int handle, int channel, int* width, int* height) {
    if (!width || !height) return 1;
    return OnSession("AVPLAY_GetVideoSize", handle, 1,
                     [&](PlaybackSession& session) { return session.VideoSize(channel, *width, *height); });
}

// The program draws the position text itself.
int AVPLAY_GetGpsInfo(int handle, int) {
    // Does nothing but look up the handle: 0 for a known one, 1 for an unknown one. The second
    // argument is ignored.
    return Command("AVPLAY_GetGpsInfo", handle, [](PlaybackSession&) {});
}

// Only the output pointer is checked; startMs and maxFrames go to the session as given.
int AVPLAY_ReadFirstGPSInfo(int handle, int startMs, int maxFrames, ZIDERO_GPS_INFO* gps) {
    if (!gps) return 1;
    return OnSession("AVPLAY_ReadFirstGPSInfo", handle, 1,
                     [&](PlaybackSession& session) { return session.ReadFirstGps(startMs, maxFrames, *gps); });
}

int AVPLAY_CaptureBMP(int handle, int channel, const char* path) {
    if (!zentho::PathFits(path)) return 1;
    return OnSession("AVPLAY_CaptureBMP", handle, 1,
                     [&](PlaybackSession& session) { return session.CaptureBmp(channel, path); });
}

// Makes the same session call as AVPLAY_CaptureBMP. Only the name passed to the barrier differs,
// which tells the two apart in a log line.
int AVPLAY_GetFrameBmp(int handle, int channel, const char* path) {
    if (!zentho::PathFits(path)) return 1;
    return OnSession("AVPLAY_GetFrameBmp", handle, 1,
                     [&](PlaybackSession& session) { return session.CaptureBmp(channel, path); });
}

int AVPLAY_GetFirstFrameBmp(int handle, const char* path) {
    if (!zentho::PathFits(path)) return 1;
    return OnSession("AVPLAY_GetFirstFrameBmp", handle, 1,
                     [&](PlaybackSession& session) { return session.FirstFrameBmp(path); });
}

// The picture is required here; a caller who wants just the file uses AVPLAY_GetFirstFrameBmp,
// which makes the session call without it.
int AVPLAY_GetFirstFrameBmpAndPicture(int handle, const char* path, QImage* picture) {
    if (!zentho::PathFits(path) || picture == nullptr) return 1;
    return OnSession("AVPLAY_GetFirstFrameBmpAndPicture", handle, 1,
                     [&](PlaybackSession& session) { return session.FirstFrameBmp(path, picture); });
}

int AVPLAY_AdjustedWnd(int handle) {
    return Command("AVPLAY_AdjustedWnd", handle, [](PlaybackSession& session) { session.AdjustedWnd(); });
}

// The receiver is not checked, so a null one reaches the session; the same goes for the callbacks
// set below.
int AVPLAY_SetMsgInitDraw(int handle, QObject* receiver, UINT message) {
    return Command("AVPLAY_SetMsgInitDraw", handle,
                   [&](PlaybackSession& session) { session.SetInitDrawReceiver(receiver, message); });
}

int AVPLAY_SetDisplayCallBack(int handle, void* context, AVPLAY_DISPLAY_CALLBACK callback) {
    return Command("AVPLAY_SetDisplayCallBack", handle,
                   [&](PlaybackSession& session) { session.SetDisplayCallback(context, callback); });
}

int AVPLAY_SetBFrameCallBack(int handle, void* context, AVPLAY_DATA_CALLBACK callback) {
    return Command("AVPLAY_SetBFrameCallBack", handle,
                   [&](PlaybackSession& session) { session.SetDataCallback(context, callback); });
}

int AVPLAY_SetEndCallBack(int handle, void* context, AVPLAY_END_CALLBACK callback) {
    return Command("AVPLAY_SetEndCallBack", handle,
                   [&](PlaybackSession& session) { session.SetEndCallback(context, callback); });
}

int AVPLAY_SetMirrorMode(int handle, int channel, int on) {
    return OnSession("AVPLAY_SetMirrorMode", handle, 1,
                     [&](PlaybackSession& session) { return session.SetMirror(channel, on != 0); });
}

// A null `rect` is not refused here but passed on to the session.
int AVPLAY_SetPlayRect(int handle, int channel, const RECT* rect) {
    return OnSession("AVPLAY_SetPlayRect", handle, 1,
                     [&](PlaybackSession& session) { return session.SetPlayRect(channel, rect); });
}

// A null `flags` is the only argument refused. The four values are not range-checked here; they
// pass through ColourValues::Clamped on their way to the session.
int AVPLAY_SetVideoSHParam(const int flags[8], int handle, int hue, int saturation, int brightness, int contrast) {
    if (!flags) return 1;
    return Command("AVPLAY_SetVideoSHParam", handle, [&](PlaybackSession& session) {
        session.SetColour(flags, zentho::ColourValues::Clamped(hue, saturation, brightness, contrast));
    });
}

// Texts come from recordings (device texts): UTF-8 with invalid bytes shown
// as U+FFFD, one line of plain text, refused rather than cut when too long.
int AVPLAY_ShowOSDText(int handle, int channel, int id, const char* text, int left, int top, int position,
                       COLORREF colour) {
    // strnlen stops after 260 bytes, so a text with no terminator is not read further. The limit
    // counts bytes, not characters: 259 bytes hold at most 86 characters of three bytes each. The
    // watermark's id is refused so that a caller's text cannot take it.
    if (!text || strnlen(text, kTextField) == kTextField || id == zentho::kWatermarkTextId) return 1;
    // 1 measures from the bottom, see fromBottom below; values other than 0 and 1 are refused
    // rather than taken as 0.
    if (position != 0 && position != 1) return 1;
    return OnSession("AVPLAY_ShowOSDText", handle, 1, [&](PlaybackSession& session) {
        zentho::TextOverlay overlay;
        overlay.id = id;
        overlay.text = QString::fromUtf8(text);
        // Line feeds, tabs and other control characters each become one space, which keeps the
        // text on one line without changing its length.
        for (QChar& c : overlay.text)
            if (c.category() == QChar::Other_Control) c = u' ';
        overlay.left = left;
        overlay.top = top;
        overlay.fromBottom = position == 1;
        overlay.colour = colour;
        return session.ShowText(channel, overlay);
    });
}

int AVPLAY_PlaySound(int handle, int channel) {
    return OnSession("AVPLAY_PlaySound", handle, 1,
                     [&](PlaybackSession& session) { return session.PlaySound(channel); });
}

int AVPLAY_StopSound(int handle) {
    return Command("AVPLAY_StopSound", handle, [](PlaybackSession& session) { session.StopSound(); });
}

// Takes no handle: the answer is for the whole engine, not for one session.
int AVPLAY_HasSoundDevice(void) { return zentho::LastSoundFoundNoDevice() ? 0 : 1; }

// The full range of 0 to 65535 is passed on without scaling.
int AVPLAY_SetVolume(int handle, unsigned short volume) {
    return Command("AVPLAY_SetVolume", handle, [volume](PlaybackSession& session) { session.SetVolume(volume); });
}
