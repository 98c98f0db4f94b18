// Decodes any grey, three-component or four-channel-form stream into 3-byte
// B, G, R pixels with a decompress object of its own per call: no codec, no
// lock, any number of threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/jpeg/plane.h"

namespace imvex {

// `pixels` rows of 3-byte pixels; false, nothing written, unless the stream's
// size equals theirs.
bool DecodeToBgr(const uint8_t* jpeg, size_t size, const Plane& pixels);

}  // namespace imvex
