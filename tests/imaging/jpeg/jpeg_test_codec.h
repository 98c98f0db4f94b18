// Codecs for the JPEG tests, deleted when they go out of scope, and encoded
// streams copied out of the codec's work buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/jpeg/imvex.h"
#include "tests/imaging/jpeg/test_images.h"

namespace imvextest {

struct CodecDeleter {
    void operator()(JpegCodec* codec) const { Delete_Jpeg_Codec(codec); }
};
using Codec = std::unique_ptr<JpegCodec, CodecDeleter>;

inline Codec MakeCodec(int bits, bool locked = false) { return Codec(Create_Jpeg_Codec(bits, locked ? 1 : 0)); }

using Bytes = std::vector<uint8_t>;
using EncodeCall = int32_t (*)(JpegCodec*, const uint8_t*, int32_t, int32_t, int32_t, uint8_t**, int32_t*, int32_t);
using DecodeCall = int32_t (*)(JpegCodec*, const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);

// The stream, or nothing when the call fails.
Bytes Encode(EncodeCall call, JpegCodec* codec, const Picture& picture, int quality);
Bytes EncodeHead(JpegCodec* codec, int width, int height);
int32_t Decode(DecodeCall call, JpegCodec* codec, const Bytes& jpeg, Picture& into);

std::string WriteTemporary(const std::string& name, const Bytes& bytes);

}  // namespace imvextest
