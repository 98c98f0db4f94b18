// Writes GIF89a files from index frames over one global palette: the theme
// generator's spinner, the bitmap library's GIF files and the pictures tests
// play. Every frame carries a graphic control extension unless asked not to,
// so delays, disposal methods and transparency are the caller's to choose.
// Qt-free; no state.
#pragma once

#include <cstdint>
#include <vector>

namespace core {

struct GifFrame {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    // width × height palette indices, row by row.
    std::vector<uint8_t> indices;
    // Hundredths of a second.
    uint16_t delay = 0;
    // 0 none, 1 keep, 2 restore to background, 3 restore to previous.
    uint8_t disposal = 0;
    // -1 for none.
    int transparentIndex = -1;
    // False writes the image without a graphic control extension.
    bool withControl = true;
};

struct GifPicture {
    uint16_t width = 0;
    uint16_t height = 0;
    // 0xRRGGBB entries; 2 to 256 of them (padded to a power of two on writing).
    std::vector<uint32_t> palette;
    uint8_t backgroundIndex = 0;
    // Adds the looping application extension (repeat forever).
    bool loop = true;
    std::vector<GifFrame> frames;
};

// The file's bytes; empty when the picture is inconsistent (no palette or
// more than 256 entries, a frame outside the screen, an index count that
// does not match the frame, an index past the palette).
std::vector<uint8_t> WriteGif(const GifPicture& picture);

}  // namespace core
