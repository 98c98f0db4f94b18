// The recorders' G.726 audio frames hold one or more blocks, each a 4-byte
// head 00 01 n 00 (n 16-bit words follow) and its payload. The splitter
// strips the heads; a head announcing more than the frame holds, or bytes
// that are no head, drop the rest of the frame, so a damaged frame gives
// less sound rather than noise. Other encoders write G.726 bare, without
// heads; a stream's frames tell which packing it has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/zentho/media/audio_format.h"

namespace zentho {

inline constexpr size_t kAudioBlockHeadBytes = 4;

// Appends the payloads of `frame`'s whole blocks to `payload`; the payload
// size of the first block is put in `firstBlockBytes` (0 when none).
void SplitAudioBlocks(const uint8_t* frame, size_t size, std::vector<uint8_t>& payload, size_t& firstBlockBytes);

// How a G.726 stream is packed and its bit rate (bit/s; 0 when neither the
// format nor a whole first block tells it).
struct G726Packing {
    bool blocks = false;  // the recorders' blocks; else bare G.726
    int bitRate = 0;
};
// From a frame of the stream: in blocks when it starts with a block head.
G726Packing G726PackingOf(const AudioFormat& format, const uint8_t* frame, size_t size);

}  // namespace zentho
