// One whole decode of a JPEG stream held in memory into caller's pixel rows,
// on a decompress object that may hold tables from an earlier head. Nothing is
// written unless the stream's size equals the plane's and its form is the one
// asked for; corrupt or truncated data (a libjpeg warning) gives false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/jpeg/jpeg_stream_form.h"

namespace imvex {

// `form` empty: any grey, three- or four-component stream into 3-byte B, G, R
// pixels. `pixels.channels` is the bytes per pixel written.
bool DecodeStream(j_decompress_ptr info, SilentJpegErrors& errors, const uint8_t* jpeg, size_t size,
                  const Plane& pixels, std::optional<StreamForm> form, std::vector<uint8_t>& scratch);

}  // namespace imvex
