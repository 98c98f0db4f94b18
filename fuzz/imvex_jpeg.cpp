// Arbitrary bytes through every decode path of the JPEG codec. The first byte
// picks the path: whole on the 8-bit codec, whole on the 32-bit codec, the
// 3-channel decode, the codec-free BGR decode, or a head then a body (8- or
// 32-bit; two more bytes give the head's length). The destination is sized
// from the head or the frame, capped at 4096 x 4096, and lies between guards
// that must stay intact.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/jpeg/imvex.h"
#include "imaging/jpeg/jpeg_silent_errors.h"

namespace {

constexpr int64_t kMaxPixels = 4096 * 4096;
constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0x5A;

volatile uint8_t touched;

void Check(bool condition) {
    if (!condition) std::abort();
}

JpegCodec* SharedCodec(int bits) {
    static JpegCodec* grey = Create_Jpeg_Codec(8, 0);
    static JpegCodec* colour = Create_Jpeg_Codec(32, 0);
    return bits == 8 ? grey : colour;
}

// The frame's size as libjpeg reads it, for streams no codec's head takes.
bool FrameSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
    imvex::SilentJpegErrors errors{};
    jpeg_decompress_struct info{};
    info.err = imvex::UseSilentErrors(errors);
    bool read = imvex::RunJpegGuarded(errors, [&] {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info, TRUE);
        width = static_cast<int32_t>(info.image_width);
        height = static_cast<int32_t>(info.image_height);
    });
    jpeg_destroy_decompress(&info);
    return read;
}

bool SizeOf(JpegCodec* codec, const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
    if (Jpeg_DecodeHead(codec, data, static_cast<int32_t>(size), &width, &height) == 1) return true;
    return FrameSize(data, size, width, height);
}

// Decodes into a guarded block sized for the picture; every written byte is
// read back so that the sanitizers see it.
template <typename Decode>
void DecodeGuarded(int32_t width, int32_t height, int channels, Decode&& decode) {
    if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) return;
    const int32_t pitch = width * channels + 3;
    std::vector<uint8_t> block(static_cast<size_t>(pitch) * height + 2 * kGuard, kGuardByte);
    uint8_t* pixels = block.data() + kGuard;
    if (decode(pixels, pitch) == 1)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width * channels; ++x) touched = pixels[static_cast<size_t>(y) * pitch + x];
    for (size_t i = 0; i < kGuard; ++i) Check(block[i] == kGuardByte && block[block.size() - 1 - i] == kGuardByte);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = width * channels; x < pitch; ++x)
            Check(pixels[static_cast<size_t>(y) * pitch + x] == kGuardByte);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 24)) return 0;
    const int path = data[0] % 6;
    const uint8_t* jpeg = data + 1;
    const size_t length = size - 1;
    int32_t width = 0, height = 0;
    switch (path) {
    case 0:
    case 1: {
        JpegCodec* codec = SharedCodec(path == 0 ? 8 : 32);
        if (!SizeOf(codec, jpeg, length, width, height)) return 0;
        DecodeGuarded(width, height, path == 0 ? 1 : 4, [&](uint8_t* pixels, int32_t pitch) {
            return Jpeg_DecodeWhole(codec, jpeg, static_cast<int32_t>(length), pixels, pitch, width, height);
        });
        break;
    }
    case 2: {
        JpegCodec* codec = SharedCodec(32);
        if (!SizeOf(codec, jpeg, length, width, height)) return 0;
        DecodeGuarded(width, height, 3, [&](uint8_t* pixels, int32_t pitch) {
            return Jpeg_DecodeBGRX(codec, jpeg, static_cast<int32_t>(length), pixels, pitch, width, height);
        });
        break;
    }
    case 3:
        if (!FrameSize(jpeg, length, width, height)) return 0;
        DecodeGuarded(width, height, 3, [&](uint8_t* pixels, int32_t pitch) {
            return Jpeg_DecodeBGR(nullptr, jpeg, static_cast<int32_t>(length), pixels, pitch, width, height);
        });
        break;
    default: {
        if (length < 2) return 0;
        const size_t headLength = std::min<size_t>(jpeg[0] | jpeg[1] << 8, length - 2);
        const uint8_t* head = jpeg + 2;
        const uint8_t* body = head + headLength;
        const size_t bodyLength = length - 2 - headLength;
        const int bits = path == 4 ? 8 : 32;
        JpegCodec* codec = SharedCodec(bits);
        if (Jpeg_DecodeHead(codec, head, static_cast<int32_t>(headLength), &width, &height) != 1) return 0;
        DecodeGuarded(width, height, bits / 8, [&](uint8_t* pixels, int32_t pitch) {
            return Jpeg_DecodeBody(codec, body, static_cast<int32_t>(bodyLength), pixels, pitch, width, height);
        });
        break;
    }
    }
    return 0;
}
