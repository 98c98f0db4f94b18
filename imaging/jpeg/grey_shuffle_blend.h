// The grey resize's blend across a source row, eight destination pixels at a
// time: where the eight taps' bytes lie in one 16-byte window, one byte
// shuffle gathers the neighbour pairs and one multiply-add weighs them
// (SSSE3). Other blocks, and processors without the shuffle, go pixel by
// pixel. Built once per resize; read-only afterwards.
#pragma once

#include <cstdint>
#include <vector>

namespace imvex {

class GreyShuffleBlend {
public:
    // Source byte offsets of each destination pixel's neighbours and the
    // upper one's weight in 1/2048; `rowBytes` bounds every read.
    GreyShuffleBlend(const std::vector<int32_t>& lower, const std::vector<int32_t>& upper,
                     const std::vector<int32_t>& weight, int32_t rowBytes);

    // a(2048 - w) + b w for every destination pixel, before the final shift.
    void Blend(const uint8_t* row, uint32_t* out) const;

private:
    struct alignas(16) Block {
        int16_t weights[16];  // (2048 - w, w) per pixel
        uint8_t shuffle[16];  // (lower, upper) per pixel, from `start`
        int32_t start = 0;
        bool shuffled = false;
    };

    void BlendPixels(const uint8_t* row, int32_t first, int32_t end, uint32_t* out) const;
    void BlendShuffled(const uint8_t* row, uint32_t* out) const;

    const std::vector<int32_t>& lower_;
    const std::vector<int32_t>& upper_;
    const std::vector<int32_t>& weight_;
    std::vector<Block> blocks_;
    bool canShuffle_ = false;
};

}  // namespace imvex
