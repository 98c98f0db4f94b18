// The recorders' G.726 audio frames hold one or more blocks, each a 4-byte
// head 00 01 n 00 (n 16-bit words follow) and its payload. The splitter
// strips the heads; a head announcing more than the frame holds, or bytes
// that are no head, drop the rest of the frame, so a damaged frame gives
// less sound rather than noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentho {

inline constexpr size_t kAudioBlockHeadBytes = 4;

// Appends the payloads of `frame`'s whole blocks to `payload`; the payload
// size of the first block is put in `firstBlockBytes` (0 when none).
void SplitAudioBlocks(const uint8_t* frame, size_t size, std::vector<uint8_t>& payload, size_t& firstBlockBytes);

}  // namespace zentho
