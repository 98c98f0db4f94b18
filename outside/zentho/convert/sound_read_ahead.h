// Reading on to a channel's first sound frame before a file's tracks are
// described: some outputs learn the sound's rate only from its first frame.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "outside/zentho/read/channel_reader.h"

namespace zentho {

// How far a conversion reads ahead for the first sound frame.
inline constexpr int kSoundReadAhead = 100;

// Reads on (into `ahead`, to be handled later) until a sound frame: its
// bytes, or nothing when none comes within kSoundReadAhead frames.
std::vector<uint8_t> ReadAheadToSound(ChannelReader& reader, std::deque<MediaFrame>& ahead);

}  // namespace zentho
