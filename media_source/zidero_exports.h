// The exported functions of every media-source module, as one list: the
// module export layer (export_layer.h), the engine's table of entry points
// and the export test all expand it, so a name, a signature or a member of
// the list is written down only here.
//
// X(result type, name, (parameters), (argument names))
//
// Every export is extern "C". Callers look them up by name (a module may
// leave out all of ZIDERO_FURTHER_EXPORTS: the smallest family has only the
// basic ones), so the list declares no functions.
// Exports never throw. Each one that takes a handle gives 1 at once for a null
// handle (ZIDERO_FESeekIFrameAndGetPts: 1 as a u64; ZIDERO_GetWaterMarkKeyUser
// always gives 1).
//
// Reading:
// - ZIDERO_FEOpenFile writes *handle only when it returns 0.
// - ZIDERO_FEReadFrame: 0 with the next frame; any other value means the end
//   of the file or an error (one family returns -1 and -2). `info` is filled
//   only by the bare .h264 family, with an information frame carried inside a
//   video chunk.
// - ZIDERO_FESeekIFrame: the next read returns the key frame the seek lands on;
//   ZIDERO_FESeekIFrameAndGetPts gives that key frame's pts and leaves the read
//   position where ZIDERO_FESeekIFrame leaves it.
// - Key-frame steps: each takes one step, in opposite directions.
//   ZIDERO_FEBackwardIFrame hands out the next key frame (later in time),
//   ZIDERO_FEForwardIFrame the previous one (earlier in time); 1 at the ends.
//   Exceptions: the ASF reader and the record-file family pass their
//   container's same-named steps through and go the other way; the native
//   family's forward step does not move. The engine seeks for reverse play
//   and never relies on these directions.
// - ZIDERO_CheckWaterMark: 0 when the frame carries the module's watermark.
//
// Writing: ZIDERO_InitWriteFile gives a writer handle or null (extension not
// supported, file not created); the writer is freed by
// ZIDERO_WriteFileCloseFile. The `unused` arguments are ignored.
// The engine hands a writer the name the file is written under until it is
// complete, "<stem>.part<ext>", and renames it afterwards. The extension is
// the final one; a writer that also reads the stem (a recording name that
// chooses the kind of file) takes the final name from FinalOutputPath
// (outside/zentho/include/output_names.h), never from the path it was given.
#pragma once

#include <cstdint>

#include "media_source/zidero.h"

// The nineteen exports every module has.
#define ZIDERO_BASIC_EXPORTS(X)                                                                        \
    X(int, ZIDERO_Initialize, (void), ())                                                              \
    X(int, ZIDERO_UnInitialize, (void), ())                                                            \
    X(int, ZIDERO_SearchDay, (const char* root, void* user, ZIDERO_DAY_CALLBACK callback),             \
      (root, user, callback))                                                                          \
    X(int, ZIDERO_SearchFile, (const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback),        \
      (folder, user, callback))                                                                        \
    X(int, ZIDERO_SearchEvent, (const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback),       \
      (folder, user, callback))                                                                        \
    X(int, ZIDERO_CheckFileName, (const char* path), (path))                                           \
    X(int, ZIDERO_CheckFolder,                                                                         \
      (const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,                         \
       ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames),                                       \
      (folder, keys, keyCount, checkKey, terminal, ioNames))                                           \
    X(int, ZIDERO_FEOpenFile,                                                                          \
      (const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey,              \
       void** handle),                                                                                 \
      (path, channel, keys, keyCount, checkKey, handle))                                               \
    X(int, ZIDERO_FECloseFile, (void* handle), (handle))                                               \
    X(int, ZIDERO_FEGetWaveFormat,                                                                     \
      (void* handle, ZIDERO_WAVE_FORMAT* format, int* frameBytes, int* audioType, int* audioExtra),    \
      (handle, format, frameBytes, audioType, audioExtra))                                             \
    X(int, ZIDERO_FEGetFileInfo, (void* handle, ZIDERO_FILE_INFO* info), (handle, info))               \
    X(int, ZIDERO_FEGetIOName, (void* handle, ZIDERO_IO_NAME* ioNames), (handle, ioNames))             \
    X(int, ZIDERO_FEGetTerminalInfo, (void* handle, ZIDERO_TERMINAL_INFO* terminal),                  \
      (handle, terminal))                                                                              \
    X(int, ZIDERO_FESeekBegin, (void* handle), (handle))                                               \
    X(int, ZIDERO_FEReadFrame, (void* handle, ZIDERO_FRAME* frame, ZIDERO_FRAME* info),               \
      (handle, frame, info))                                                                           \
    X(int, ZIDERO_FESeekIFrame, (void* handle, uint64_t us), (handle, us))                             \
    X(int, ZIDERO_FEBackwardIFrame, (void* handle, ZIDERO_FRAME* frame, ZIDERO_FRAME* info),          \
      (handle, frame, info))                                                                           \
    X(int, ZIDERO_FEForwardIFrame, (void* handle, ZIDERO_FRAME* frame, ZIDERO_FRAME* info),           \
      (handle, frame, info))                                                                           \
    X(int, ZIDERO_CheckWaterMark, (const uint8_t* data, uint32_t length), (data, length))

// The fifteen exports of the fuller families.
#define ZIDERO_FURTHER_EXPORTS(X)                                                                      \
    X(int, ZIDERO_SearchMatchFile, (const char* path, void* user, ZIDERO_GROUP_CALLBACK callback),     \
      (path, user, callback))                                                                          \
    X(int, ZIDERO_CheckFile,                                                                           \
      (const char* path, const ZIDERO_KEY* keys, int keyCount, int checkKey,                           \
       ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames),                                       \
      (path, keys, keyCount, checkKey, terminal, ioNames))                                             \
    X(int, ZIDERO_HasWaterMark, (void* handle), (handle))                                              \
    X(int, ZIDERO_GetWaterMarkKeyUser, (void* handle, char* key, char* user), (handle, key, user))     \
    X(int, ZIDERO_FEGetVideoParam,                                                                     \
      (void* handle, int* width, int* height, double* frameRate, char* codec),                         \
      (handle, width, height, frameRate, codec))                                                       \
    X(int, ZIDERO_FEGetAudioParam,                                                                     \
      (void* handle, int* value1, int* value2, int* value3, int* value4, int* value5),                 \
      (handle, value1, value2, value3, value4, value5))                                                \
    X(int, ZIDERO_FEGetVideoHead, (void* handle, const uint8_t** head, uint32_t* length),             \
      (handle, head, length))                                                                          \
    X(uint64_t, ZIDERO_FESeekIFrameAndGetPts, (void* handle, uint64_t us), (handle, us))               \
    X(int, ZIDERO_HasGPS, (void* handle), (handle))                                                    \
    X(void*, ZIDERO_InitWriteFile, (const char* path), (path))                                         \
    X(int, ZIDERO_WriteFileVideoParam, (void* writer, const ZIDERO_VIDEO_PARAM* param, int unused),   \
      (writer, param, unused))                                                                         \
    X(int, ZIDERO_WriteFileAudioParam, (void* writer, const ZIDERO_AUDIO_PARAM* param, int unused),   \
      (writer, param, unused))                                                                         \
    X(int, ZIDERO_WriteFileHeadParam, (void* writer, const void* head, uint32_t length),              \
      (writer, head, length))                                                                          \
    X(int, ZIDERO_WriteFileWriteFrame,                                                                 \
      (void* writer, const ZIDERO_FRAME* frame, int audioRate, int blockSize, int32_t time),           \
      (writer, frame, audioRate, blockSize, time))                                                     \
    X(int, ZIDERO_WriteFileCloseFile, (void* writer), (writer))

#define ZIDERO_EXPORTS(X) ZIDERO_BASIC_EXPORTS(X) ZIDERO_FURTHER_EXPORTS(X)

// The codec text of ZIDERO_FEGetVideoParam needs this many bytes.
constexpr int ZIDERO_CODEC_TEXT_SIZE = 32;
