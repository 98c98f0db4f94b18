// ColourQuantiser: reduces the opaque colours of a B, G, R, A picture to at
// most 255 palette entries by median cut (a picture with no more colours
// than that keeps them exactly); pixels with alpha below 128 take one extra
// transparent index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixmora {

struct QuantisedImage {
    std::vector<uint32_t> palette;   // 0x00RRGGBB per entry
    std::vector<uint8_t> indices;    // one per pixel
    int transparentIndex = -1;       // -1 when every pixel is opaque
};

QuantisedImage QuantiseColours(const uint8_t* bgra, size_t pixelCount);

} // namespace pixmora
