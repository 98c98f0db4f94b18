// The .krv layout (include/quorin.h describes it) as encoders and decoders of
// its three parts: header, record head and key index. Decoders check every
// length, offset and CRC; they never read past the bytes given.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorin {

inline constexpr size_t kHeaderSize = 2048;
inline constexpr size_t kRecordHeadSize = 32;
inline constexpr size_t kIndexEntrySize = 20;
inline constexpr int kChannels = 16;
inline constexpr int kInputNames = 8;
inline constexpr uint32_t kMaxPayload = 16u * 1024u * 1024u;
inline constexpr uint32_t kSyncWord = 0x4B52A55Au;
inline constexpr uint16_t kVersion = 1;

struct ChannelSummary {
    uint64_t firstVideoPts = 0;
    uint64_t lastVideoPts = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t frameRateMilli = 0;
};

struct KrvHeader {
    std::string text20;  // at most 19 bytes kept
    std::string text60;  // at most 19
    std::string text80;  // at most 9
    uint8_t deviceFlags = 0;
    std::array<std::string, kInputNames> inputNames;  // at most 19 each
    uint16_t channelMask = 0;
    bool finished = false;
    uint64_t indexOffset = 0;
    uint32_t indexEntries = 0;
    uint32_t indexCrc = 0;
    std::array<ChannelSummary, kChannels> channels;
};

struct RecordHead {
    uint8_t channel = 0;
    uint8_t type = 0;
    uint16_t flags = 0;
    uint32_t payloadLength = 0;
    uint64_t pts = 0;
    uint64_t secondTime = 0;
};

struct IndexEntry {
    uint64_t offset = 0;
    uint64_t pts = 0;
    uint8_t channel = 0;
};

uint32_t Crc32(std::span<const uint8_t> bytes);

std::array<uint8_t, kHeaderSize> EncodeHeader(const KrvHeader& header);
// False for a wrong magic, version or length.
bool DecodeHeader(std::span<const uint8_t> bytes, KrvHeader& header);

std::array<uint8_t, kRecordHeadSize> EncodeRecordHead(const RecordHead& head);
// False for a wrong sync word or CRC, or a payload above kMaxPayload.
bool DecodeRecordHead(std::span<const uint8_t> bytes, RecordHead& head);

std::vector<uint8_t> EncodeIndex(const std::vector<IndexEntry>& entries);
// False unless the bytes are whole entries with channels below 16.
bool DecodeIndex(std::span<const uint8_t> bytes, std::vector<IndexEntry>& entries);

}  // namespace quorin
