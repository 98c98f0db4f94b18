// The playback engine's C interface: every call the program, its dialogs and
// the converter program make, with its final signature. The engine loads the
// media-source modules (avsrc_*.so) of the program folder and reads
// recordings only through them.
//
// Statuses: 0 success, 1 failure (also for an unknown handle or a bad
// argument), 2 the recording is protected and no given key fits. Every call
// catches everything and returns its failure value. Paths and texts are UTF-8,
// at most 259 bytes plus the NUL; key lists are `keyCount` entries of 40
// bytes. Handles are positive ints, counted up and never reused.
//
// Checks and searches run on the caller's thread and call their callbacks
// before they return; the records are valid during the callback only.
// Callbacks of a handle run on engine threads; when the call that closes or
// stops the handle returns, none of them runs or will run.
#pragma once

#include <cstdint>

#include "platform/core/export.h"
#include "platform/core/win_types.h"
#include "media_source/zidero.h"

class QImage;
class QObject;
class QPainter;
class IVideoSink;

// A video surface of the display library.
using AvView = IVideoSink*;

// Names the module that claimed a recording, for every later call on it:
// bytes 0-31 the module's NUL-terminated file name, 32-47 zero. The engine
// writes "avsrc_multi.so"; a caller may write a Windows name such as
// "avsrc_multi.dll" into a zeroed block. Either selects among the modules
// already loaded, by stem; nothing is ever loaded by this name.
struct PlayOpenParam {
    char moduleName[32];
    uint8_t reserved[16];
};

static_assert(sizeof(PlayOpenParam) == 48);

// Once per rendered picture, on the channel's thread, with a painter on the
// picture already scaled to the view, before mirroring and texts. The four
// values after the height are 0.
typedef void (*AVPLAY_DISPLAY_CALLBACK)(int channel, QPainter* painter, int width, int height, int, int,
                                        int, int, int mirrored, void* context);
// Each information frame of the master channel when its time is presented;
// `size` is the record's used length, pts the master's own in two halves.
typedef void (*AVPLAY_DATA_CALLBACK)(int handle, const ZIDERO_EXT_INFO* info, int size, int ptsLow,
                                     int ptsHigh, void* context);
// Reason 0: forward play reached the end; 1: reverse play reached 0.
typedef void (*AVPLAY_END_CALLBACK)(int reason, void* context);
// State 0: progress `value`; state 1: the end, `value` telling how it went.
typedef void (*AVPLAY_PROGRESS_CALLBACK)(int state, int value, void* context);

// The rate AVPLAY_PlayIFore plays at: factor 8.
constexpr int AVPLAY_IFORE_RATE = 3;

extern "C" {

// ---- Global ----

// Reference-counted: the first call loads the modules and initialises each;
// 0, also when no module is found.
CORVANE_EXPORT int AVPLAY_Initialize(void);
// The last reference waits for running calls, then uninitialises and unloads
// the modules in reverse load order. 0.
CORVANE_EXPORT int AVPLAY_UnInitialize(void);
// Render RGB565 instead of RGB32 from the next picture on; may come before
// AVPLAY_Initialize. 0.
CORVANE_EXPORT int AVPLAY_SetDDrawParam(int rgb16);
// Check watermarks of key frames; may come before AVPLAY_Initialize. 0.
CORVANE_EXPORT int AVPLAY_SetVideoParam(int watermark);

// ---- Checks and searches ----

// The first module in priority order whose naming rules accept the path:
// its file name into `param`, 0. None: 1.
CORVANE_EXPORT int AVPLAY_CheckFileName(const char* path, PlayOpenParam* param);
// Each module accepting the path's name, in priority order, checks the file.
// The first 0 wins (its name into `param`, records filled); otherwise 2 with
// the first module that answered 2 in `param`, or 1 with `param` untouched.
CORVANE_EXPORT int AVPLAY_CheckFile(const char* path, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                                    PlayOpenParam* param, ZIDERO_TERMINAL_INFO* terminal,
                                    ZIDERO_IO_NAME* ioNames);
// As AVPLAY_CheckFile, over the first file of the folder that opens.
CORVANE_EXPORT int AVPLAY_CheckFolder(const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                                      PlayOpenParam* param, ZIDERO_TERMINAL_INFO* terminal,
                                      ZIDERO_IO_NAME* ioNames);
// The searches of the module named in `param`; 1 with no callback when it
// names no loaded module. Folders get a trailing '/' when they lack one.
CORVANE_EXPORT int AVPLAY_SearchDay(const char* path, const PlayOpenParam* param, void* user,
                                    ZIDERO_DAY_CALLBACK callback);
CORVANE_EXPORT int AVPLAY_SearchFile(const char* path, const PlayOpenParam* param, void* user,
                                     ZIDERO_GROUP_CALLBACK callback);
// 1 also when the module has no match search.
CORVANE_EXPORT int AVPLAY_SearchMatchFile(const char* path, const PlayOpenParam* param, void* user,
                                          ZIDERO_GROUP_CALLBACK callback);
CORVANE_EXPORT int AVPLAY_SearchEvent(const char* folder, const PlayOpenParam* param, void* user,
                                      ZIDERO_EVENT_CALLBACK callback);

// ---- Playback handle ----

// Mode 0 plays (paused at 0 until the first command), mode 1 only reads for
// a first-frame picture. `*handle` is set only on 0.
CORVANE_EXPORT int AVPLAY_OpenFile(const PlayOpenParam* param, const char paths[16][260], const int channels[16],
                                   AvView views[16], int count, const ZIDERO_KEY* keys, int keyCount, int mode,
                                   int* handle);
CORVANE_EXPORT int AVPLAY_CloseFile(int handle);
CORVANE_EXPORT int AVPLAY_Play(int handle);
CORVANE_EXPORT int AVPLAY_Stop(int handle);
CORVANE_EXPORT int AVPLAY_Pause(int handle, int on);
// Mode 0: reverse play from the position; any other mode: forward again.
CORVANE_EXPORT int AVPLAY_PlayBack(int handle, int mode);
// Speed factor 2^rate, rate clamped to -8..8.
CORVANE_EXPORT int AVPLAY_SetPlayRate(int handle, int rate);
CORVANE_EXPORT int AVPLAY_SetPlayTime(int handle, int ms);
// AVPLAY_SetPlayTime, then the clock runs on from the target in the current
// direction and rate (forward for a session never played).
CORVANE_EXPORT int AVPLAY_SeekPlay(int handle, int ms);
// Forward play at rate AVPLAY_IFORE_RATE, the slowest that presents key
// frames only.
CORVANE_EXPORT int AVPLAY_PlayIFore(int handle);
// Pauses and shows the next picture: the first after both the position and
// the latest picture shown (the picture at the position while nothing has
// been shown yet). The position moves to just after that picture's time. In
// reverse play the step lands as a seek does there, on a key frame.
CORVANE_EXPORT int AVPLAY_PlayOneByOne(int handle);
// Pauses and shows the first picture of each channel, at position 0.
CORVANE_EXPORT int AVPLAY_PlayFirstFrame(int handle);
// Position in ms from the group start; 0 for an unknown handle.
CORVANE_EXPORT int AVPLAY_GetPlayTime(int handle);
CORVANE_EXPORT int AVPLAY_GetFileInfo(int handle, ZIDERO_FILE_INFO* info);
CORVANE_EXPORT int AVPLAY_GetTerminalInfo(int handle, ZIDERO_TERMINAL_INFO* terminal);
CORVANE_EXPORT int AVPLAY_GetIOName(int handle, ZIDERO_IO_NAME* ioNames);
CORVANE_EXPORT int AVPLAY_GetVideoSize(int handle, int channel, int* width, int* height);
CORVANE_EXPORT int AVPLAY_GetGpsInfo(int handle, int channel);
CORVANE_EXPORT int AVPLAY_ReadFirstGPSInfo(int handle, int startMs, int maxFrames, ZIDERO_GPS_INFO* gps);
// The sound of one channel, played forward at factor 1 in step with the
// clock; 1 for a channel not open or without decodable sound. Another
// channel's sound stops first.
CORVANE_EXPORT int AVPLAY_PlaySound(int handle, int channel);
// Closes the sound device.
CORVANE_EXPORT int AVPLAY_StopSound(int handle);
// 0 when the last sound switched on (by any handle) found no sound device
// and plays to nothing; 1 otherwise, also before any sound was switched on.
CORVANE_EXPORT int AVPLAY_HasSoundDevice(void);
// Volume min(volume, 100) / 100.
CORVANE_EXPORT int AVPLAY_SetVolume(int handle, unsigned short volume);
// The channel is the position in the paths table, as for every handle call.
CORVANE_EXPORT int AVPLAY_SetMirrorMode(int handle, int channel, int on);
// Source pixels (right and bottom exclusive), as seen on a mirrored channel;
// clamped to the picture, 1 when nothing of it is left. Null shows the whole
// picture.
CORVANE_EXPORT int AVPLAY_SetPlayRect(int handle, int channel, const RECT* rect);
// Channels 0..7 whose flag is 1; all four values 0 leave the picture as it is.
CORVANE_EXPORT int AVPLAY_SetVideoSHParam(const int flags[8], int handle, int hue, int saturation,
                                          int brightness, int contrast);
// Channel -1: all channels; an empty text removes the overlay (channel, id).
// UTF-8 plain text of at most 259 bytes; id 100 is the watermark marker's.
// Position 0: left/top from the top-left corner; 1: top from the bottom edge.
CORVANE_EXPORT int AVPLAY_ShowOSDText(int handle, int channel, int id, const char* text, int left, int top,
                                      int position, COLORREF colour);
// ".jpg"/".jpeg": JPEG, anything else a 24-bit BMP.
CORVANE_EXPORT int AVPLAY_CaptureBMP(int handle, int channel, const char* path);
CORVANE_EXPORT int AVPLAY_GetFirstFrameBmp(int handle, const char* path);
// As AVPLAY_GetFirstFrameBmp, and the same picture into `picture` for a
// caller that shows it at once; `picture` is left alone when the call fails.
CORVANE_EXPORT int AVPLAY_GetFirstFrameBmpAndPicture(int handle, const char* path, QImage* picture);
// The channel's current picture, written as AVPLAY_CaptureBMP writes it.
CORVANE_EXPORT int AVPLAY_GetFrameBmp(int handle, int channel, const char* path);
CORVANE_EXPORT int AVPLAY_AdjustedWnd(int handle);
// Posts (message, channel, 0) to the receiver when a channel's picture size
// becomes known or changes.
CORVANE_EXPORT int AVPLAY_SetMsgInitDraw(int handle, QObject* receiver, UINT message);
CORVANE_EXPORT int AVPLAY_SetDisplayCallBack(int handle, void* context, AVPLAY_DISPLAY_CALLBACK callback);
CORVANE_EXPORT int AVPLAY_SetBFrameCallBack(int handle, void* context, AVPLAY_DATA_CALLBACK callback);
CORVANE_EXPORT int AVPLAY_SetEndCallBack(int handle, void* context, AVPLAY_END_CALLBACK callback);

// ---- Conversion of one time slot ----

// Fills widths[i] and heights[i] with each channel's picture size. The
// callback's end is (1, 0) done and (1, 1) failed; progress (0, source ms).
CORVANE_EXPORT int AVPLAY_OpenConvert(const PlayOpenParam* param, const char paths[16][260],
                                      const int channels[16], int count, int multiChannel, int soundIndex,
                                      const ZIDERO_KEY* keys, int keyCount, int widths[16], int heights[16],
                                      int maxIFrame, int* handle);
CORVANE_EXPORT int AVPLAY_SetConvertToolTip(int handle, const char* text);
CORVANE_EXPORT int AVPLAY_SetConvertUserName(int handle, const char* text);
CORVANE_EXPORT int AVPLAY_SetConvertCallBack(int handle, void* context, AVPLAY_PROGRESS_CALLBACK callback);
CORVANE_EXPORT int AVPLAY_SetConvertVideoParam(const int flags[8], int handle, int hue, int saturation,
                                               int brightness, int contrast);
// The range holds its start and not its end. frameGapLimit in µs (0 keeps
// the timing); descriptionFlag 1 writes "<output base>.txt" beside the output.
CORVANE_EXPORT int AVPLAY_StartConvert(int handle, int startMs, int endMs, const char* path, int frameGapLimit,
                                       int descriptionFlag);
CORVANE_EXPORT int AVPLAY_StopConvert(int handle);
CORVANE_EXPORT int AVPLAY_CloseConvert(int handle);

// ---- Combining ----

// A new combine handle; 0 when none could be made.
CORVANE_EXPORT int AVPLAY_NewMultiCombine(void);
CORVANE_EXPORT int AVPLAY_OpenMultiCombine(int handle, const PlayOpenParam* param, const char paths[16][260],
                                           const int channels[16], int count, const ZIDERO_KEY* keys,
                                           int keyCount);
// The callback's end is (1, 0) success and (1, 100) failure; progress (0, percent).
CORVANE_EXPORT int AVPLAY_SetCombineMultiCallBack(int handle, void* context, AVPLAY_PROGRESS_CALLBACK callback);
// One output path per channel position; an empty one is skipped.
CORVANE_EXPORT int AVPLAY_StartMultiCombine(int handle, const char outputs[16][260]);
CORVANE_EXPORT int AVPLAY_StopMultiCombine(int handle);
CORVANE_EXPORT int AVPLAY_CloseMultiCombine(int handle);

// ---- Multi-file conversion ----

// A new multi-conversion handle; 0 when none could be made.
CORVANE_EXPORT int AVPLAY_NewMultiConvert(void);
CORVANE_EXPORT int AVPLAY_OpenMultiConvert(int handle, const PlayOpenParam* param, const char paths[16][260],
                                           const int channels[16], int count, int flag, int soundIndex,
                                           const ZIDERO_KEY* keys, int keyCount, int widths[16], int heights[16],
                                           int maxIFrame, int last);
CORVANE_EXPORT int AVPLAY_SetConvertMultiCallBack(int handle, void* context, AVPLAY_PROGRESS_CALLBACK callback);
CORVANE_EXPORT int AVPLAY_SetMultiConvertUserName(int handle, const char* text);
// Each group into folder + its first base name + ".mp4".
CORVANE_EXPORT int AVPLAY_StartMultiConvert(int handle, const char* folder);
CORVANE_EXPORT int AVPLAY_StopMultiConvert(int handle);
CORVANE_EXPORT int AVPLAY_CloseMultiConvert(int handle);

}  // extern "C"
