// Seeded synthetic pictures for the imaging tests, in buffers with canaries
// around them so that a write outside the picture shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imvextest {

enum class Pattern { Gradient, Noise, Edges, AlphaRamp };

// A picture of width x height pixels of `channels` bytes, rows `pitch` apart,
// inside a larger block whose bytes around it (and in each row's padding)
// hold a canary.
class Picture {
public:
    static constexpr uint8_t kCanary = 0xA5;
    static constexpr int kMargin = 64;

    Picture(int width, int height, int channels, int padding = 0);

    uint8_t* Pixels() { return block_.data() + kMargin; }
    const uint8_t* Pixels() const { return block_.data() + kMargin; }
    uint8_t* Row(int y) { return Pixels() + static_cast<size_t>(y) * pitch_; }
    const uint8_t* Row(int y) const { return Pixels() + static_cast<size_t>(y) * pitch_; }
    uint8_t& At(int x, int y, int c = 0) { return Row(y)[x * channels_ + c]; }
    uint8_t At(int x, int y, int c = 0) const { return Row(y)[x * channels_ + c]; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Channels() const { return channels_; }
    int Pitch() const { return pitch_; }

    // Fills the pixels (padding keeps its canary) with a seeded pattern.
    void Fill(Pattern pattern, uint32_t seed = 1);
    // The pixels row by row without padding.
    std::vector<uint8_t> Packed() const;
    // True while the margins and every row's padding still hold the canary.
    bool CanariesIntact() const;
    // True while every byte of the block is the canary.
    bool Untouched() const;

private:
    int width_;
    int height_;
    int channels_;
    int pitch_;
    std::vector<uint8_t> block_;
};

// Peak signal-to-noise ratio of channel c between two pictures of one size.
double Psnr(const Picture& a, const Picture& b, int channel);
// Largest difference of channel c.
int MaxError(const Picture& a, const Picture& b, int channel);

}  // namespace imvextest
