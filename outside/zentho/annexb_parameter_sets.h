// What the NAL unit types of an H.264 frame in Annex B form tell: the
// parameter sets of a key frame, which an MP4 track needs as its decoder
// configuration, and whether the frame holds a picture at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentho {

// Every SPS (type 7) and PPS (type 8) NAL unit of `data`, in order, each
// after a 4-byte start code; empty unless there is at least one of each.
// Any bytes are safe: a unit is never read past `size`.
std::vector<uint8_t> AnnexBParameterSets(const uint8_t* data, size_t size);

// False only for Annex B data none of whose NAL units is a slice (types 1
// to 5): parameter sets, delimiters or messages alone, which decode to no
// picture. Data without a start code may hold anything: true. Reads from the
// start up to the first slice, never past `size`.
bool AnnexBMayHoldPicture(const uint8_t* data, size_t size);

}  // namespace zentho
