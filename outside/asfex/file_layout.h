// What a reader learns at open from the header object and the data object's
// own header: the streams, the packet geometry and the play duration.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "outside/asfex/asfex.h"
#include "platform/core/random_access_source.h"

namespace asfex {

enum class StreamKind { Video, Audio, Binary, Command, Other };

struct StreamInfo {
    int number = 0;
    StreamKind kind = StreamKind::Other;
    AsfVideoParams video{};
    AsfAudioParams audio{};
    // Binary media: the format data; command media: the whole type-specific data.
    std::vector<uint8_t> headerBlock;
};

// Packets are accepted within these sizes; anything else is not an ASF file we read.
inline constexpr uint32_t kMinPacketSize = 16;
inline constexpr uint32_t kMaxPacketSize = 1024 * 1024;

struct FileLayout {
    uint32_t packetSize = 0;
    // Play duration in 100 ns units, preroll included; 0 when the file gives
    // no valid one (broadcast flag set, or never finished).
    uint64_t playDuration = 0;
    std::vector<StreamInfo> streams;  // in header order
    uint64_t dataOffset = 0;          // first packet
    uint64_t dataEnd = 0;             // end of the packet bytes present in the file
    uint64_t packetCount = 0;         // the last one may be cut short
    // Where the top-level objects behind the data object begin, when the
    // data object's size is known and lies within the file.
    std::optional<uint64_t> afterData;

    const StreamInfo* FindStream(int number) const;
    // The first stream of the kind in header order; binary media and command
    // media both count as information.
    const StreamInfo* FirstVideo() const;
    const StreamInfo* FirstAudio() const;
    const StreamInfo* FirstInformation() const;
};

// 0, ASF_E_FORMAT, ASF_E_ENCRYPTED or ASF_E_READ.
int ReadFileLayout(const core::RandomAccessSource& source, FileLayout& layout);

}  // namespace asfex
