// The GIF block walk and frame cutting on arbitrary bytes: never a read past
// the data, and every cut is itself a GIF with exactly one image.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/core/gif_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto screen = core::ReadGifScreen(bytes);
    if (!screen) return 0;
    const int count = core::CountGifGraphicBlocks(bytes, screen->firstBlock);
    const auto frames = core::CutGifFrames(bytes);
    if (frames.size() > size_t(count)) std::abort();
    for (const core::GifFrameCut& frame : frames) {
        const auto own = core::ReadGifScreen(frame.data);
        if (!own || core::CountGifGraphicBlocks(frame.data, own->firstBlock) != 1) std::abort();
    }
    return 0;
}
