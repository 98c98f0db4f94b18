// The parameter sets of an H.264 key frame in Annex B form: what an MP4
// track needs as its decoder configuration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentho {

// Every SPS (type 7) and PPS (type 8) NAL unit of `data`, in order, each
// after a 4-byte start code; empty unless there is at least one of each.
// Any bytes are safe: a unit is never read past `size`.
std::vector<uint8_t> AnnexBParameterSets(const uint8_t* data, size_t size);

}  // namespace zentho
