// Deterministic camera-like pictures for the imaging benchmarks: smooth
// shading with fine noise, so that the codecs see realistic entropy.
#pragma once

#include <cstdint>
#include <vector>

namespace imvexbench {

// width x height pixels of `channels` bytes, rows packed.
inline std::vector<uint8_t> MakePicture(int width, int height, int channels) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                state = state * 1664525u + 1013904223u;
                const int shade = (x * (3 + c) / 8 + y * (5 - c) / 8 + ((x / 64 + y / 48) % 2) * 40) % 200;
                pixels[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<uint8_t>(shade + 20 + (state >> 28));
            }
    return pixels;
}

}  // namespace imvexbench
