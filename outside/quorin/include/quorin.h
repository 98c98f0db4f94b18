// The native .krv record reader: seven C calls over a recording format of our
// own, which several channels of H.264 video, A-law sound and information
// records share in one file. A handle reads one file; a handle is used by one
// thread at a time, different handles by any threads.
//
// File layout (all numbers little-endian):
//   Header, 2048 bytes:
//     0 magic "QKRV"; 4 u16 version (1); 8 u32 header length (2048)
//     20 text (20 bytes), 60 text (20), 80 text (10), 100 u8 device flags
//     180 + 60 x i (i = 0..7): input name i (20 bytes)
//     640 u16 channel mask (bit i: channel i is recorded)
//     642 u8 finished (1 once the key index is written)
//     648 u64 key index offset; 656 u32 key index entries; 660 u32 its CRC-32
//     704 + 32 x c (c = 0..15): channel c's u64 first and u64 last video time,
//         u16 width, u16 height, u32 frame rate in 1/1000 frame per second
//   Records from 2048, back to back: a 32-byte head
//     0 u32 sync word; 4 u8 channel 0-15; 5 u8 type 0-3 (key video, video,
//     audio, information); 6 u16 flags; 8 u32 payload length (at most 16 MiB);
//     12 u64 time in microseconds; 20 u64 second time; 28 u32 zlib CRC-32 of
//     bytes 0-27
//   then the payload. Audio is G.711 A-law, 8 kHz, mono.
//   Finished files end with the key index: per channel, in channel order, its
//   key frames in file order, 20 bytes each {u64 record offset, u64 time,
//   u8 channel, 3 bytes 0}.
// The first and last times in the header are written with the index; a file
// without a valid index is scanned once when opened.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KrvReader KrvReader;

// Results: 0, or one of these.
enum {
    KRV_E_ARGUMENT = -1,  // a null pointer or a value outside its range
    KRV_E_OPEN = -2,      // the file cannot be opened or read
    KRV_E_FORMAT = -3,    // not a .krv file
    KRV_E_CHANNEL = -4,   // channel not recorded or without a key frame
    KRV_E_END = -5,       // no further record
    KRV_E_TOO_SMALL = -6, // the buffer is too small: *size holds the size needed
    KRV_E_IO = -7,        // a read failed
};

// Record types of KRV_ReadFrame.
enum {
    KRV_TYPE_KEY_VIDEO = 0,
    KRV_TYPE_VIDEO = 1,
    KRV_TYPE_AUDIO = 2,
    KRV_TYPE_INFO = 3,
};

#define KRV_HEADER_SIZE 2048
#define KRV_MAX_PAYLOAD (16u * 1024u * 1024u)

// What KRV_Set_Video tells of a channel.
typedef struct av_attr_s {
    uint32_t width;
    uint32_t height;
    uint32_t frameRateMilli;  // frames per 1000 seconds
    uint32_t channel;
    uint32_t audioRate;       // 8000
    uint32_t audioChannels;   // 1
    uint8_t reserved24[8];
    uint64_t firstPts;  // µs, the channel's first video time
    uint64_t duration;  // µs, from its first to its last video time
    uint8_t reserved48[16];
} av_attr_s;

#ifdef __cplusplus
static_assert(sizeof(av_attr_s) == 64, "av_attr_s is 64 bytes");
static_assert(offsetof(av_attr_s, firstPts) == 32, "first time at 32");
static_assert(offsetof(av_attr_s, duration) == 40, "duration at 40");
#endif

// *handle is null unless the file opened. `flags` must be 0.
int KRV_OpenFile(KrvReader** handle, const char* path, int flags);
// Describes `channel`; reading is not filtered by it.
int KRV_Set_Video(KrvReader* handle, av_attr_s* attributes, int channel);
// Copies min(*size, 2048) header bytes and sets *size to the count copied.
int KRV_ReadHeader(KrvReader* handle, void* buffer, unsigned int* size);
// The next record of any channel. On KRV_E_TOO_SMALL *size is the payload's
// length and the position stays, so a larger buffer reads the same record.
// `secondTime` may be null.
int KRV_ReadFrame(KrvReader* handle, void* buffer, unsigned int* size, int* channel, int* type, uint64_t* pts,
                  uint64_t* secondTime);
// Back to the first record. `flags` must be 0.
int KRV_Seek_First(KrvReader* handle, int flags);
// The next record read is `channel`'s last key frame at or before `us`, or
// its first key frame when `us` is earlier.
int KRV_Seek_FirstIFrame(KrvReader* handle, int channel, uint64_t us);
int KRV_CloseFile(KrvReader* handle);

#ifdef __cplusplus
}
#endif
