// The block structure of GIF data, walked over bounds-checked loads: the
// screen descriptor, the kinds and lengths of the blocks, how many graphic
// blocks there are, and each image cut out as a GIF of its own (header,
// screen, global table, its blocks, trailer) that a still-picture decoder
// reads. Outside data: a block that would run past the end ends the walk and
// nothing is read beyond the data. Qt-free; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace core {

enum class GifBlockKind {
    PlainText,
    GraphicControl,
    Comment,
    Application,
    Image,
    Trailer,
    Unknown,
};

struct GifScreen {
    uint16_t width = 0;
    uint16_t height = 0;
    // Bytes of the global colour table, 0 without one.
    size_t colourTableSize = 0;
    // Where the first block after the header, screen and table starts.
    size_t firstBlock = 0;
};

// "GIF87a" or "GIF89a".
bool IsGifSignature(std::span<const uint8_t> data);

// The screen of GIF data; none when the signature is wrong or the header,
// screen descriptor or global table is cut short.
std::optional<GifScreen> ReadGifScreen(std::span<const uint8_t> data);

// The kind of the block at `offset` by its first two bytes.
GifBlockKind GifBlockAt(std::span<const uint8_t> data, size_t offset);

// The length of the block at `offset`, sub-block chains included; none for
// an unknown block and for one that runs past the end.
std::optional<size_t> GifBlockLength(std::span<const uint8_t> data, size_t offset);

// Images and plain-text extensions from `offset` up to the trailer, an
// unknown block or a damaged one.
int CountGifGraphicBlocks(std::span<const uint8_t> data, size_t offset);

struct GifFrameCut {
    // A complete one-image GIF.
    std::vector<uint8_t> data;
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    // Hundredths of a second; none without a graphic control extension.
    std::optional<uint16_t> delay;
    // Bits 2 to 4 of the control's packed byte; 0 without one.
    uint8_t disposal = 0;
};

// One cut per image from the screen's first block on; the walk ends at the
// trailer, an unknown block or a damaged one, keeping what was cut before.
// Plain-text extensions give no frame.
std::vector<GifFrameCut> CutGifFrames(std::span<const uint8_t> data);

}  // namespace core
