// The interface of the two AVI libraries, Aviro.so and Aviro_Normal.so: the
// recorders' extended AVI files read frame by frame (AR_) and written (AW_).
// Aviro_Normal.so also reads plain RIFF AVI files. Handles are pointers; a
// handle is used by one thread at a time. Lengths and times are in the units
// each call names; nothing here ever writes past a capacity it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/export.h"

// The header record both libraries fill (184 bytes).
#pragma pack(push, 4)
struct AviHeaderInfo {
    uint32_t width;
    uint32_t height;
    double frameRate;  // stream rate / scale
    uint32_t codec;    // four-character code
    uint32_t codecEnd;  // 0, so that the code reads as a text
    uint32_t audioChannels;
    uint32_t audioSampleRate;
    uint32_t audioBits;
    uint32_t audioFormatTag;  // 6 A-law, 7 mu-law, 69 G.726
    uint32_t audioBitRate;    // kbit/s
    uint32_t extHeaderLength;
    uint8_t headerBlock[128];
    uint32_t durationSeconds;
    uint32_t variantCode;  // 2 unfinished, 1 finished with "idx1", 0 finished without
};
#pragma pack(pop)
static_assert(sizeof(AviHeaderInfo) == 184);
static_assert(offsetof(AviHeaderInfo, frameRate) == 8);
static_assert(offsetof(AviHeaderInfo, codec) == 16);
static_assert(offsetof(AviHeaderInfo, audioChannels) == 24);
static_assert(offsetof(AviHeaderInfo, audioBitRate) == 40);
static_assert(offsetof(AviHeaderInfo, extHeaderLength) == 44);
static_assert(offsetof(AviHeaderInfo, headerBlock) == 48);
static_assert(offsetof(AviHeaderInfo, durationSeconds) == 176);
static_assert(offsetof(AviHeaderInfo, variantCode) == 180);

// Error numbers; AviErrorText gives their texts.
enum AviError : int {
    kAviErrNone = 0,
    kAviErrSizeLimit = 1,
    kAviErrOpen = 2,
    kAviErrRead = 3,
    kAviErrWrite = 4,
    kAviErrWriteIndex = 5,
    kAviErrClose = 6,
    kAviErrNotPermitted = 7,
    kAviErrNoMemory = 8,
    kAviErrNotAvi = 9,
    kAviErrNoHeaderList = 10,
    kAviErrNoMovieList = 11,
    kAviErrNoVideo = 12,
    kAviErrNeedsIndex = 13,
    kAviErrUnknown = 14,
};

// Frame types of AR_ReadFrame; kinds of AW_WriteFrame are 0 video, 1 audio,
// 2 information block, 3 alarm record.
enum AviFrameType : int {
    kAviFrameVideo = 0,
    kAviFrameAudio = 1,
    kAviFrameInfo = 2,
    kAviFrameAlarm = 3,
    kAviFrameExtHeader = 4,
};

struct AviroReader;
struct AviroWriter;

extern "C" {

// Null when the file cannot be opened or is not read by this library.
CORVANE_EXPORT AviroReader* AR_OpenFile(const char* path);
// The next frame into `buffer`: its length, 0 at the end, -1 on an error.
// A frame longer than `capacity` is not consumed: its length is returned
// and nothing copied, so the caller can grow the buffer and read again.
// `time` is microseconds since 1970 (0: none known), `check` the value
// stored beside it.
CORVANE_EXPORT int AR_ReadFrame(AviroReader* reader, uint8_t* buffer, uint32_t capacity, int* type, int* key,
                                uint64_t* time, uint64_t* check);
// The key frame after / before the frame last handed out, read as
// AR_ReadFrame reads it; reading goes on behind it. 0 and the position
// kept when there is none.
CORVANE_EXPORT int AR_ForwardIFrame(AviroReader* reader, uint8_t* buffer, uint32_t capacity, int* type, int* key,
                                    uint64_t* time, uint64_t* check);
CORVANE_EXPORT int AR_BackwardIFrame(AviroReader* reader, uint8_t* buffer, uint32_t capacity, int* type, int* key,
                                     uint64_t* time, uint64_t* check);
// Positions at the first key frame: 0; -1 when the file has none (the
// position is then the start of the movie data); -2 when the header block
// announces an extended header that is missing or damaged (the position is
// still the first key frame).
CORVANE_EXPORT int AR_Seek_FirstIFrame(AviroReader* reader);
// Positions at the last key frame at or before `us`, else the first; its
// time into `found`. 0, or -1 without key frames.
CORVANE_EXPORT int AR_Seek_IFrame(AviroReader* reader, uint64_t us, uint64_t* found);
// Whole seconds from the first to the last video frame plus one frame
// interval.
CORVANE_EXPORT int AR_Get_Total_Time(AviroReader* reader);
// The same span in microseconds: where playing and converting the file ends,
// behind its last picture.
CORVANE_EXPORT uint64_t AR_Get_Total_Us(AviroReader* reader);
// Fills `info`; with a buffer, copies at most `capacity` bytes of the
// extended header into it. `info->extHeaderLength` is the whole length.
CORVANE_EXPORT int AR_ReadHeader(AviroReader* reader, AviHeaderInfo* info, void* buffer, uint32_t capacity);
// The file offset of the chunk of the frame last read.
CORVANE_EXPORT uint64_t AR_GetLastPos(AviroReader* reader);
// Positions behind the last frame: 0.
CORVANE_EXPORT int AR_Seek_End(AviroReader* reader);
CORVANE_EXPORT int AR_CloseFile(AviroReader* reader);
// Not supported: -1.
CORVANE_EXPORT int AR_KROhead(AviroReader* reader);

// Writing: 0 or the first error number, which then sticks to every later
// call. The file is built under a hidden name beside `path` and takes its
// name only when AW_CloseFile finishes it.
CORVANE_EXPORT AviroWriter* AW_OpenFile(const char* path);
CORVANE_EXPORT int AW_set_index(AviroWriter* writer, int on);
CORVANE_EXPORT int AW_Set_Video(AviroWriter* writer, uint32_t width, uint32_t height, double frameRate,
                                const char* codec);
// One audio track; a second call replaces the first description.
CORVANE_EXPORT int AW_Set_Audio(AviroWriter* writer, uint32_t channels, uint32_t sampleRate, uint32_t bits,
                                uint32_t formatTag, uint32_t bitRate);
// The recorder's extended header, before the first frame: stored as the
// "07hd" chunk, announced by "*Extend*". A null head abandons the file:
// nothing will carry its name, and AW_CloseFile only frees the writer.
CORVANE_EXPORT int AW_WriteHeader(AviroWriter* writer, const void* head, uint32_t length);
// `time` (microseconds since 1970) goes into the video frame's time chunk;
// `time2` is not used.
CORVANE_EXPORT int AW_WriteFrame(AviroWriter* writer, const void* data, uint32_t size, int kind, int key,
                                 uint64_t time, uint64_t time2);
// Finishes the file ("qel2" with "idx1" from Aviro_Normal.so, "qel3" from
// Aviro.so), names it and frees the writer, whatever the result.
CORVANE_EXPORT int AW_CloseFile(AviroWriter* writer);

}  // extern "C"

// The core's own reading of a file's headers, for the Qt-free parts that
// link aviro_core statically and parse the extended header themselves; the
// two libraries do not export it. AviClose frees what AviOpenRead made.
struct AviContext;

struct AviOpenOptions {
    bool withIndex = true;
    // Plain RIFF AVI files too (Aviro_Normal.so); else only "qel" files.
    bool allowPlain = false;
};

// A new context reading `name`, or null with the error number set.
AviContext* AviOpenRead(const char* name, const AviOpenOptions& options);
// Fills `info` from the context; with a buffer, copies at most `capacity`
// bytes of the extended header and sets the header's length in `info`.
// `position` (may be null) receives the file offset of a "07hd" chunk's
// data. 0; 1 when the block announces a "07hd" chunk that is missing or
// empty (buffer untouched); -1 on a read error.
int AviReadExtHeader(AviContext* context, AviHeaderInfo* info, uint8_t* buffer, size_t capacity,
                     uint64_t* position);
void AviClose(AviContext* context);
