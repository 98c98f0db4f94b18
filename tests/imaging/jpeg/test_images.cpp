/*
 * Builds repeatable test pictures and measures how far two of them differ. The constructor fills
 * one block with the canary, and Fill then writes pixels alone, so the margins and row padding
 * keep it until something writes past a row. CanariesIntact checks those surroundings, while
 * Untouched checks the pixels too and so makes sense only on a picture that was never filled. Psnr
 * and MaxError loop over the first picture's size, so the second must be at least as large.
 */
#include "tests/imaging/jpeg/test_images.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace imvextest {

// block_ is sized from pitch_, which works because pitch_ is declared before it. A 33x17 picture
// with 1 channel and padding 3 has pitch 36 and a block of 36 * 17 + 128 = 740 bytes.
Picture::Picture(int width, int height, int channels, int padding)
    : width_(width), height_(height), channels_(channels), pitch_(width * channels + padding),
      block_(static_cast<size_t>(pitch_) * height + 2 * kMargin, kCanary) {}

void Picture::Fill(Pattern pattern, uint32_t seed) {
    // The generator's sequence is fixed by the C++ standard, and masking its output avoids the
    // library-dependent distributions, so a seed gives the same noise on every platform. The other
    // patterns ignore the seed.
    std::mt19937 random(seed);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            for (int c = 0; c < channels_; ++c) {
                int value = 0;
                switch (pattern) {
                case Pattern::Gradient:
                    // Smooth in both directions, a different slope per channel.
                    value = x * (120 + 30 * c) / std::max(1, width_) + y * (100 - 25 * c) / std::max(1, height_);
                    break;
                case Pattern::Noise:
                    value = static_cast<int>(random() & 0xFF);
                    break;
                case Pattern::Edges:
                    // Squares of 8x8 pixels alternate between two shades, 230 and 20 in channel 0.
                    // The shades draw closer with each channel and meet at 110 in channel 3, which
                    // is therefore flat.
                    value = (((x / 8) + (y / 8)) % 2) ? 230 - 40 * c : 20 + 30 * c;
                    break;
                case Pattern::AlphaRamp:
                    // Smooth colour, and a fourth byte that climbs across the picture.
                    value = c == 3 ? x * 255 / std::max(1, width_ - 1)
                                   : 128 + static_cast<int>(90 * std::sin((x + 2 * y + 40 * c) / 23.0));
                    break;
                }
                // The patterns stay within 0 to 255, so the cast does not wrap: the gradient
                // remains below 236, and the sine swings between 38 and 218.
                At(x, y, c) = static_cast<uint8_t>(value);
            }
        }
    }
}

std::vector<uint8_t> Picture::Packed() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(width_) * channels_ * height_);
    for (int y = 0; y < height_; ++y) bytes.insert(bytes.end(), Row(y), Row(y) + width_ * channels_);
    return bytes;
}

bool Picture::CanariesIntact() const {
    const auto canary = [](uint8_t b) { return b == kCanary; };
    if (!std::all_of(block_.begin(), block_.begin() + kMargin, canary)) return false;
    if (!std::all_of(block_.end() - kMargin, block_.end(), canary)) return false;
    for (int y = 0; y < height_; ++y)
        if (!std::all_of(Row(y) + width_ * channels_, Row(y) + pitch_, canary)) return false;
    return true;
}

bool Picture::Untouched() const {
    return std::all_of(block_.begin(), block_.end(), [](uint8_t b) { return b == kCanary; });
}

double Psnr(const Picture& a, const Picture& b, int channel) {
    double squared = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const double d = a.At(x, y, channel) - b.At(x, y, channel);
            squared += d * d;
        }
    const double mse = squared / (static_cast<double>(a.Width()) * a.Height());
    // Identical pictures would divide by zero, so they get a fixed 99 dB. A mean squared error of
    // 1 gives about 48.1 dB.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

int MaxError(const Picture& a, const Picture& b, int channel) {
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) worst = std::max(worst, std::abs(a.At(x, y, channel) - b.At(x, y, channel)));
    return worst;
}

}  // namespace imvextest
