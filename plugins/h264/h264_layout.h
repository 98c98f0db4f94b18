// The bare .h264 recordings' layout: a 64 KiB head area (592 bytes read),
// then chunks back to back, unaligned. A chunk's tag is '0'-'?' followed by
// "0ip" (key video), "1ip" (other video) or "3aa" (audio). Video chunks have
// a 24-byte head {tag, u32, u32 video size, u16 information size, u16, u64
// time µs} followed by the information block and the video; audio chunks an
// 8-byte head {tag, u16 audio size, u16} followed by the audio.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "media_source/zidero.h"

namespace h264rec {

inline constexpr uint64_t kDataStart = 0x10000;
inline constexpr size_t kHeadSize = 592;
inline constexpr size_t kVideoHeadSize = 24;
inline constexpr size_t kAudioHeadSize = 8;
inline constexpr size_t kKeyRecordSize = 72;  // a key chunk's head and a 48-byte information block
inline constexpr size_t kMinInfoBlock = 44;
inline constexpr uint64_t kMaxChunk = 16u * 1024u * 1024u;

enum class ChunkKind { None, KeyVideo, Video, Audio };

// The kind of the tag at `tag` (4 bytes).
ChunkKind TagKind(const uint8_t* tag);

struct ChunkHead {
    ChunkKind kind = ChunkKind::None;
    uint32_t videoSize = 0;
    uint16_t infoSize = 0;
    uint16_t audioSize = 0;
    uint64_t time = 0;
    uint64_t headSize = 0;
    uint64_t total = 0;  // head and data, added in 64 bits
};

// False when the bytes hold no whole head of a known tag, or the chunk
// claims more than kMaxChunk.
bool ParseChunkHead(std::span<const uint8_t> bytes, ChunkHead& head);

struct FileHead {
    SYSTEMTIME start{};
    uint32_t dataEnd = 0;
    char texts[4][20] = {};  // terminal texts 1 to 4
};

// False when the tag at 80 is not "KTB_DVR_10XX" (any case) with its NUL.
bool ParseFileHead(std::span<const uint8_t> bytes, FileHead& head);

// degrees + minutes / 60 + f / 60, f being "0." followed by the digits of
// `fraction` (5432 gives 0.5432).
double MinuteFractionToDegrees(int degrees, int minutes, uint32_t fraction);

// The information block of a video chunk as a ZIDERO_EXT_INFO: GPS always,
// the sensor block when byte 43 is set. 0 for a block under 44 bytes.
uint32_t BuildInfoFrame(std::span<const uint8_t> block, ZIDERO_EXT_INFO& out);

// Bytes 32-35 of a block: the distance back to the previous key chunk.
uint32_t BackDistance(std::span<const uint8_t> block);

}  // namespace h264rec
