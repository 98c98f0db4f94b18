// The recorders' extended AVI layout: fixed offsets of the 2048-byte header,
// chunk ids, index entry sizes and the limits both the reader and the writer
// keep to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace aviro {

constexpr uint32_t FourCC(const char* text) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

constexpr uint64_t kMainHeaderAt = 32;
constexpr uint64_t kTagAt = 88;
constexpr uint64_t kBlockLengthAt = 92;
constexpr uint64_t kBlockAt = 96;
constexpr size_t kBlockSize = 128;
constexpr uint64_t kStreamListsAt = 224;
constexpr uint64_t kVideoLengthAt = 276;
constexpr uint64_t kPieceTableAt = 592;
constexpr size_t kMaxPieces = 350;
constexpr uint64_t kMovieListAt = 2036;
constexpr uint64_t kMovieDataAt = 2048;
constexpr size_t kHeaderRegion = 2048;

constexpr size_t kEntrySize = 16;
constexpr size_t kPieceEntries = 4096;
constexpr size_t kTimeChunkSize = 16;
constexpr size_t kMaxAudioTracks = 8;
// The audio format tag of the recorders' G.726.
constexpr uint32_t kG726FormatTag = 69;

// The largest file either side accepts, and the sizes written while a file
// is being recorded.
constexpr uint64_t kSizeLimit = 0xFEFFF7FF;
constexpr uint32_t kPlaceholderSize = 0xFEFFF003;

// The header block's marker of an extended header in the "07hd" chunk.
constexpr char kExtendMarker[] = "*Extend*";
constexpr size_t kExtendMarkerLength = 8;

// Key flag of a chunk entry; main header flags.
constexpr uint32_t kEntryKeyFlag = 16;
constexpr uint32_t kFlagsIndexInterleaved = 272;
constexpr uint32_t kFlagsMustUseIndex = 304;

inline constexpr uint32_t kRiff = FourCC("RIFF");
inline constexpr uint32_t kAviType = FourCC("AVI ");
inline constexpr uint32_t kAvix = FourCC("AVIX");
inline constexpr uint32_t kList = FourCC("LIST");
inline constexpr uint32_t kHdrl = FourCC("hdrl");
inline constexpr uint32_t kMovi = FourCC("movi");
inline constexpr uint32_t kStrh = FourCC("strh");
inline constexpr uint32_t kStrf = FourCC("strf");
inline constexpr uint32_t kVids = FourCC("vids");
inline constexpr uint32_t kAuds = FourCC("auds");
inline constexpr uint32_t kIdx1 = FourCC("idx1");
inline constexpr uint32_t kKidx = FourCC("kidx");
inline constexpr uint32_t kAidx = FourCC("aidx");
inline constexpr uint32_t kVideoChunk = FourCC("00db");
inline constexpr uint32_t kInfoChunk = FourCC("02bt");
inline constexpr uint32_t kTimeChunk = FourCC("03tm");
inline constexpr uint32_t kKeyTimeChunk = FourCC("04tm");
inline constexpr uint32_t kAlarmChunk = FourCC("05al");
inline constexpr uint32_t kPieceChunk = FourCC("06tp");
inline constexpr uint32_t kExtHeaderChunk = FourCC("07hd");
inline constexpr uint32_t kQel1 = FourCC("qel1");
inline constexpr uint32_t kQel2 = FourCC("qel2");
inline constexpr uint32_t kQel3 = FourCC("qel3");

constexpr uint64_t EvenSize(uint64_t size) { return size + (size & 1); }

// "NNwb": an audio chunk of any stream; "NNdb"/"NNdc": video of stream NN.
constexpr bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
constexpr int ChunkStream(uint32_t id) {
    const uint8_t a = id & 0xFF, b = (id >> 8) & 0xFF;
    return IsDigit(a) && IsDigit(b) ? (a - '0') * 10 + (b - '0') : -1;
}
constexpr uint32_t ChunkSuffix(uint32_t id) { return id >> 16; }
constexpr uint32_t Suffix(const char* two) {
    return static_cast<uint32_t>(static_cast<uint8_t>(two[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(two[1])) << 8;
}
constexpr uint32_t StreamChunkId(int stream, const char* suffix) {
    const char text[4] = {static_cast<char>('0' + stream / 10 % 10), static_cast<char>('0' + stream % 10), suffix[0],
                          suffix[1]};
    return FourCC(text);
}

}  // namespace aviro
