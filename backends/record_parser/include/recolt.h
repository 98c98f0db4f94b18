// The record parser library: reads the recorders' record files (ASF
// containers with H.264 video, audio and an information stream) frame by
// frame through numbered reader handles 0..63. These twelve calls are its
// whole interface. Results: 0 success, -1 failure (also an unknown or closed
// handle, a null pointer, or any call before QAN_RP_Init or after
// QAN_RP_End), -2 at the end of the file. Calls may come from several
// threads; a call racing the close of its handle works on the reader it
// found, which goes when its last call returns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/export.h"

// Frame types of QAN_RP_FRAME_INFO::type.
enum QAN_RP_FRAME_TYPE : uint32_t {
    QAN_RP_FRAME_KEY_VIDEO = 0,
    QAN_RP_FRAME_VIDEO = 1,
    QAN_RP_FRAME_AUDIO = 2,
    QAN_RP_FRAME_OTHER = 3,  // the information stream
};

#pragma pack(push, 1)
struct QAN_RP_FRAME_INFO {
    uint32_t length;  // bytes of data
    uint64_t timeMs;  // container time, preroll included
    uint32_t type;    // QAN_RP_FRAME_TYPE
};
#pragma pack(pop)

static_assert(sizeof(QAN_RP_FRAME_INFO) == 16);
static_assert(offsetof(QAN_RP_FRAME_INFO, timeMs) == 4);
static_assert(offsetof(QAN_RP_FRAME_INFO, type) == 12);

#pragma pack(push, 2)
// The first six fields follow the C library's broken-down time; they are
// written only when the file carries a start time that parses, otherwise
// they keep what the caller put there.
struct QAN_RP_FILE_INFO {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t day;
    int32_t month;  // 0..11
    int32_t year;   // minus 1900
    // The file's length from its first frame, in whole seconds.
    int32_t durationHours;
    int32_t durationMinutes;
    int32_t durationSeconds;
    int32_t videoTag;  // the container's parameter values, copied as they are
    int32_t width;
    int32_t height;
    int32_t videoValue24;
    int32_t audioTag;
    int32_t sampleRate;
    uint16_t bitsPerSample;  // always 16
};
#pragma pack(pop)

static_assert(sizeof(QAN_RP_FILE_INFO) == 62);
static_assert(offsetof(QAN_RP_FILE_INFO, year) == 20);
static_assert(offsetof(QAN_RP_FILE_INFO, durationHours) == 24);
static_assert(offsetof(QAN_RP_FILE_INFO, durationSeconds) == 32);
static_assert(offsetof(QAN_RP_FILE_INFO, videoTag) == 36);
static_assert(offsetof(QAN_RP_FILE_INFO, width) == 40);
static_assert(offsetof(QAN_RP_FILE_INFO, height) == 44);
static_assert(offsetof(QAN_RP_FILE_INFO, videoValue24) == 48);
static_assert(offsetof(QAN_RP_FILE_INFO, audioTag) == 52);
static_assert(offsetof(QAN_RP_FILE_INFO, sampleRate) == 56);
static_assert(offsetof(QAN_RP_FILE_INFO, bitsPerSample) == 60);

// The recorder's terminal block: device texts, and the start time as text
// ("yyyy-m-d h:m:s") at this offset.
inline constexpr size_t QAN_RP_TERMINAL_SIZE = 100;
inline constexpr size_t QAN_RP_START_TEXT_OFFSET = 68;

extern "C" {

// Starts the library with an empty table; on a started library it keeps the
// open readers. 0.
CORVANE_EXPORT int QAN_RP_Init();
// Closes every reader and stops the library. 0.
CORVANE_EXPORT int QAN_RP_End();
// Opens the file into the lowest free slot and writes its number. -1 when the
// file is no record file (its first frame must be a video key frame) or all
// 64 slots are taken.
CORVANE_EXPORT int QAN_RP_OpenFile(int* handle, const char* path);
CORVANE_EXPORT int QAN_RP_CloseFile(int handle);
// `terminal` receives QAN_RP_TERMINAL_SIZE bytes (zero when the file has no
// terminal block).
CORVANE_EXPORT int QAN_RP_ReadFileInfo(int handle, QAN_RP_FILE_INFO* info, char* terminal);
CORVANE_EXPORT int QAN_RP_SeekBegin(int handle);
CORVANE_EXPORT int QAN_RP_SeekEnd(int handle);
// To the last key frame at or before the container time (low and high
// halves of milliseconds); -1, nothing moved, for 0 or a time past the end.
// Otherwise the container's result of reading the frame it lands on.
CORVANE_EXPORT int QAN_RP_SeekIFrame(int handle, uint32_t timeLow, uint32_t timeHigh);
// The frame's bytes belong to the caller until QAN_RP_FreeFrame, which gives
// them back also after the handle was closed.
CORVANE_EXPORT int QAN_RP_GetNextFrame(int handle, void** data, QAN_RP_FRAME_INFO* info);
CORVANE_EXPORT int QAN_RP_FreeFrame(int handle, void** data);
// Note the directions: QAN_RP_GetNextIFrame steps one key frame BACK (earlier)
// and QAN_RP_GetPrevIFrame one key frame FORWARD (later), then read it. A
// failed step returns the container's code.
CORVANE_EXPORT int QAN_RP_GetNextIFrame(int handle, void** data, QAN_RP_FRAME_INFO* info);
CORVANE_EXPORT int QAN_RP_GetPrevIFrame(int handle, void** data, QAN_RP_FRAME_INFO* info);

}  // extern "C"
