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

// The picture an Annex B frame holds, told by its first slice (NAL unit
// types 1 to 5): an IDR picture (type 5), another one, or none when the
// frame is parameter sets, delimiters or messages alone. Data without a
// start code may hold anything: Unknown. Reads from the start up to the
// first slice, never past `size`.
enum class FramePicture { Unknown, None, Idr, Other };
FramePicture AnnexBPictureOf(const uint8_t* data, size_t size);

}  // namespace zentho
