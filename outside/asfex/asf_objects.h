// The objects the writer puts around its packets: the header object with the
// data object's own header behind it, and the simple index.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/asfex/asf_guids.h"
#include "outside/asfex/file_layout.h"

namespace asfex {

struct FileTotals {
    Guid fileId{};
    uint64_t creationTime = 0;  // 100 ns units since 1601
    // While writing all of these stay 0 and the broadcast flag is set.
    bool finished = false;
    bool seekable = false;  // the file has an index
    uint64_t fileSize = 0;
    uint64_t packetCount = 0;
    uint64_t playDuration = 0;  // 100 ns units, preroll included
    uint64_t sendDuration = 0;
    uint32_t maxBitrate = 0;
};

// Its length depends on the streams only, so the final header can be
// written over the provisional one.
std::vector<uint8_t> BuildHeader(const std::vector<StreamInfo>& streams, const FileTotals& totals);

struct IndexEntry {
    uint32_t packet = 0;
    uint16_t packetCount = 0;
};

// One entry per second of presentation time.
inline constexpr uint64_t kIndexInterval = 10'000'000;  // 100 ns units

std::vector<uint8_t> BuildSimpleIndex(const Guid& fileId, const std::vector<IndexEntry>& entries);

}  // namespace asfex
