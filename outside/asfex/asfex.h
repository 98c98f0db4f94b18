// The ASF container library: reads and writes the recorders' ASF files (an
// H.264 video stream, a G.726 audio stream and a binary information stream
// carrying the recorder's header block) for the record parser and the
// media-source modules. Frame times are the container's presentation times in
// milliseconds, preroll included.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/export.h"

// Results: 0 for success, otherwise one of these codes.
inline constexpr int ASF_E_ARGUMENT = static_cast<int>(0x80000001u);  // null or invalid argument
inline constexpr int ASF_E_OPEN = static_cast<int>(0x80000002u);      // the file cannot be opened
inline constexpr int ASF_E_FORMAT = static_cast<int>(0x80000003u);    // not a readable ASF file
inline constexpr int ASF_E_ENCRYPTED = static_cast<int>(0x80000004u); // content-encrypted file
inline constexpr int ASF_E_READ = static_cast<int>(0x80000005u);      // the file cannot be read
inline constexpr int ASF_E_WRITE = static_cast<int>(0x80000006u);     // write, sync or rename failed
inline constexpr int ASF_E_DISK_FULL = static_cast<int>(0x80000007u); // no space or file size limit
inline constexpr int ASF_E_STATE = static_cast<int>(0x80000008u);     // call out of order
inline constexpr int ASF_E_TIME = static_cast<int>(0x80000009u);      // time out of range
inline constexpr int ASF_E_TOO_LARGE = static_cast<int>(0x8000000Au); // frame above the object limit
inline constexpr int ASF_E_STREAM = static_cast<int>(0x8000000Bu);    // stream number refused
inline constexpr int ASF_E_MEMORY = static_cast<int>(0x8000000Cu);    // out of memory
inline constexpr int ASF_E_EOF = static_cast<int>(0x80000013u);       // no further frame that way

// Every file written carries this preroll: presentation time = written time + preroll.
inline constexpr uint32_t ASF_PREROLL_MS = 10000;
// Size of every data packet the writer produces.
inline constexpr uint32_t ASF_PACKET_SIZE = 4096;
// Larger media objects are refused when writing and skipped when reading.
inline constexpr uint32_t ASF_MAX_OBJECT_SIZE = 16u * 1024 * 1024;
// Larger header blocks of the information stream are refused.
inline constexpr uint32_t ASF_MAX_HEADER_BLOCK = 64u * 1024;
// Larger header objects are refused at open.
inline constexpr uint32_t ASF_MAX_HEADER_OBJECT = 4u * 1024 * 1024;

// The .264 writer's video block: {0, the seven values of its video parameters}.
struct AsfVideoParams {
    uint32_t tag;
    uint32_t width;
    uint32_t height;
    uint32_t value8;
    uint32_t value12;
    uint32_t frameRate;
    uint32_t value20;
    uint32_t value24;
};
static_assert(sizeof(AsfVideoParams) == 32);
static_assert(offsetof(AsfVideoParams, frameRate) == 20);

// The .264 writer's audio block: {1, three values, two 16-bit values}.
struct AsfAudioParams {
    uint32_t tag;
    uint32_t value0;  // channels
    uint32_t sampleRate;
    uint32_t value8;
    uint16_t value12;
    uint16_t bitsPerSample;
};
static_assert(sizeof(AsfAudioParams) == 20);
static_assert(offsetof(AsfAudioParams, bitsPerSample) == 18);

// One media object. `data` is owned by the frame until ASF_FreeFrame.
struct AsfFrame {
    uint64_t timeMs;
    uint8_t* data;
    uint32_t length;
    int stream;
    int keyFrame;  // 1 = key frame
};

// What a reader knows about its file. Stream numbers are ASF numbers (1-127),
// 0 when the file has no such stream. Files without our parameter blocks get
// blocks built from the standard stream data.
struct AsfFileInfo {
    // Play duration, preroll included; all 0 when the file does not give a
    // valid one (a live or unfinished file).
    int durationHours;
    int durationMinutes;
    int durationSeconds;
    int videoStream;
    int audioStream;
    int infoStream;  // binary or command media
    AsfVideoParams video;
    AsfAudioParams audio;
    // The information stream's format data, owned by the reader until
    // ASF_DestroyReader; null and 0 when there is none.
    const uint8_t* headerBlock;
    uint32_t headerLength;
};

struct AsfReader;
struct AsfWriter;

extern "C" {

// Nothing to set up; kept for the callers that call it before every open.
CORVANE_EXPORT int ASF_LibInit();

// Reads the header only. On failure *out is null.
CORVANE_EXPORT int ASF_CreateReader(AsfReader** out, const char* path);
CORVANE_EXPORT int ASF_ReadFileInfo(AsfReader* reader, AsfFileInfo* info);
// The next frame of any stream in file order; ASF_E_EOF at the end, again on
// every later call.
CORVANE_EXPORT int ASF_ReadFrame(AsfReader* reader, AsfFrame* frame);
// The first video key frame at or after the read position; reading continues
// behind it. ASF_E_EOF, position unchanged, when there is none.
CORVANE_EXPORT int ASF_ForwardIFrame(AsfReader* reader, AsfFrame* frame);
// The last video key frame before the frame last handed out (before the read
// position when nothing was handed out since the last seek); reading
// continues behind it. ASF_E_EOF, position unchanged, when there is none.
CORVANE_EXPORT int ASF_BackwardIFrame(AsfReader* reader, AsfFrame* frame);
// Frees `data` and sets it to null; needs no reader and ignores the other
// fields. Does nothing on a null frame or data.
CORVANE_EXPORT int ASF_FreeFrame(AsfFrame* frame);
// Stream 0 or the video stream. A time at or before the first video key frame
// puts the next read on the first frame of the file; a later one on the last
// video key frame at or before it.
CORVANE_EXPORT int ASF_SeekFrame(AsfReader* reader, int stream, uint64_t timeMs, int reserved);
// Puts the read position after the last frame.
CORVANE_EXPORT int ASF_SeekEnd(AsfReader* reader);
// Null-safe.
CORVANE_EXPORT int ASF_DestroyReader(AsfReader* reader);

// Creates a temporary file beside `path`; ASF_Fd gives it the name.
CORVANE_EXPORT int ASF_CreateWriter(AsfWriter** out, const char* path);
// Each Set call adds a stream and returns its number in *stream (from 1, in
// call order); refused once writing began.
CORVANE_EXPORT int ASF_SetVideoStreamParams(AsfWriter* writer, int* stream,
                                            const AsfVideoParams* params);
CORVANE_EXPORT int ASF_SetAudioStreamParams(AsfWriter* writer, int* stream,
                                            const AsfAudioParams* params);
// The recorder's header block (at most ASF_MAX_HEADER_BLOCK bytes), copied.
CORVANE_EXPORT int ASF_SetBinaryStreamParams(AsfWriter* writer, int* stream, const void* block,
                                             uint32_t length);
// Optional: the first ASF_WriteFrame begins writing too.
CORVANE_EXPORT int ASF_BeginWriting(AsfWriter* writer);
// `timeMs` counts from the start of the recording. A negative time, a
// presentation time beyond 32 bits or a frame above ASF_MAX_OBJECT_SIZE is
// refused; nothing is written and the writer stays usable.
CORVANE_EXPORT int ASF_WriteFrame(AsfWriter* writer, int stream, int64_t timeMs, const void* data,
                                  uint32_t length, int keyFrame);
// Writes the index and the final header.
CORVANE_EXPORT int ASF_EndWriting(AsfWriter* writer);
// Syncs, closes and renames the file into place.
CORVANE_EXPORT int ASF_Fd(AsfWriter* writer);
// Removes the temporary file unless ASF_Fd succeeded. Null-safe.
CORVANE_EXPORT int ASF_DestroyWriter(AsfWriter* writer);

}  // extern "C"
