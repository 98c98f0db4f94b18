// Effects that shade a 4-byte image with the help of a second bitmap: hunch,
// emboss, twoside, light, bump and texture. Each checks its preconditions
// (and that every float it converts is finite and in range) and otherwise
// does nothing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <numbers>
#include <optional>
#include <vector>

#include "imaging/bitmap/float_conversions.h"
#include "imaging/bitmap/pixel_format.h"
#include "imaging/bitmap/pixmora.h"
#include "imaging/bitmap/separable_blur.h"

namespace {

using pixmora::ClampToByte;
using pixmora::TruncToByte;
using pixmora::TruncToInt32;

// The band blur's radius: the blur itself reaches at most 255 (512 taps).
constexpr int32_t kMaxBandRadius = 255;
// Limits the kernel to a radius of (512 - 1) / 2 = 255, and with it the work per pixel.
constexpr int32_t kMaxHunchTaps = 512;

bool Usable(const HCBITMAP* b) {
    return b != nullptr && b->pixels != nullptr && b->width >= 1 && b->height >= 1;
}

// The preconditions shared by the effects; `sameSize` is false for light.
bool EffectApplies(const HCBITMAP* image, const HCBITMAP* second, float strength, bool secondIsMask,
                   bool sameSize) {
    // Written as a negated comparison so that a NaN strength is refused as well.
    if (!(strength >= 0.01f) || !Usable(image) || !Usable(second) || image->format == ALPH ||
        pixmora::BytesPerPixel(image->format, image->bits) != 4)
        return false;
    if (secondIsMask ? (second->format != ALPH || second->bits != 8)
                     : (second->format == ALPH || pixmora::BytesPerPixel(second->format, second->bits) != 4))
        return false;
    // Effects that index both bitmaps with the same x and y depend on equal sizes; light checks
    // positions instead.
    return !sameSize || (image->width == second->width && image->height == second->height);
}

// The row offset is computed in ptrdiff_t, since row times pitch can exceed 32 bits in a large
// bitmap.
uint8_t* PixelOf(const HCBITMAP& b, int32_t x, int32_t y) {
    return b.pixels + static_cast<ptrdiff_t>(y) * b.pitch + ptrdiff_t{4} * x;
}

uint8_t MaskAt(const HCBITMAP& b, int32_t x, int32_t y) {
    return b.pixels[static_cast<ptrdiff_t>(y) * b.pitch + x];
}

// The mask blurred by the float kernel along rows, then columns; element
// (x, y) is centred on mask pixel (x, y), everything outside counting as 0.
std::vector<float> HunchBlur(const HCBITMAP& mask, int32_t r) {
    // Expects r to be at least 1, because r divides below; the caller's minimum radius ensures it.
    // Only one half of the symmetric kernel is stored, and its centre weight starts at 1.
    std::vector<float> kernel(static_cast<size_t>(r) + 1, 1.0f);
    float sum = 0;
    for (int32_t d = 1; d <= r; ++d) {
        // The falloff is scaled so that the outermost tap keeps about 0.30 of the centre weight,
        // whatever the radius.
        const float t = static_cast<float>(d) * 0.618f / static_cast<float>(r);
        kernel[d] = std::exp(-std::numbers::pi_v<float> * t * t);
        sum += kernel[d];
    }
    // Each side tap counts twice, so the full kernel sums to 1. With r = 1 the weights are about
    // 0.19, 0.62 and 0.19. Taps outside the mask are dropped without rescaling, so a white mask
    // falls to about 207 along a straight border.
    const float norm = 1 + 2 * sum;
    for (float& k : kernel)
        k /= norm;
    const int32_t w = mask.width, h = mask.height;
    std::vector<float> across(static_cast<size_t>(w) * h), blurred(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            float v = kernel[0] * MaskAt(mask, x, y);
            for (int32_t d = 1; d <= r; ++d) {
                if (x - d >= 0)
                    v += kernel[d] * MaskAt(mask, x - d, y);
                if (x + d < w)
                    v += kernel[d] * MaskAt(mask, x + d, y);
            }
            across[static_cast<size_t>(y) * w + x] = v;
        }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            float v = kernel[0] * across[static_cast<size_t>(y) * w + x];
            for (int32_t d = 1; d <= r; ++d) {
                if (y - d >= 0)
                    v += kernel[d] * across[static_cast<size_t>(y - d) * w + x];
                if (y + d < h)
                    v += kernel[d] * across[static_cast<size_t>(y + d) * w + x];
            }
            blurred[static_cast<size_t>(y) * w + x] = v;
        }
    return blurred;
}

// Edge band: a copy of the mask less the mask shifted by (dx, dy), by the SUB rule.
HCBITMAP EdgeBand(const HCBITMAP& mask, int32_t dx, int32_t dy) {
    // The returned band owns its pixels and the caller frees them. Its position is reset to zero
    // so that only the shift counts, not where the mask itself lies.
    HCBITMAP band;
    _bitmap_duplicate(&band, &mask);
    band.x = 0;
    band.y = 0;
    // A shallow copy that shares the mask's pixels, so it must not be freed.
    HCBITMAP shifted = mask;
    shifted.x = static_cast<float>(dx);
    shifted.y = static_cast<float>(dy);
    _bitmap_combine_sub(&band, &shifted);
    return band;
}

// The band blurred without gain into a bitmap grown by rb at (−rb, −rb); a
// failed allocation keeps the unblurred band.
void BlurBand(HCBITMAP& band, int32_t rb) {
    // The margin of rb on each side gives the tails of the 2 × rb + 1 taps room. On success the
    // old pixels are freed and the band takes over the new ones; on failure the band and its
    // offset stay as they were, so BandSample still reads it correctly.
    HCBITMAP next;
    if (band.pixels == nullptr ||
        _bitmap_create(&next, band.format, static_cast<float>(-rb), static_cast<float>(-rb), band.width + 2 * rb,
                       band.height + 2 * rb, 0) != 1)
        return;
    if (!pixmora::BlurSeparable(next, band, 2 * rb + 1, 0)) {
        _bitmap_free(next.pixels);
        return;
    }
    _bitmap_free(band.pixels);
    band = next;
}

// The band byte for image pixel (x, y): the band is read through its offset
// o = trunc(pitch × y + x + 0.5), so a band grown by rb is read at its pixel
// (x + rb − 1, y + rb).
int32_t BandSample(const HCBITMAP& band, int32_t x, int32_t y) {
    // For rb = 3 and a pitch of 20 the sum is -60 - 3 + 0.5 = -62.5, truncated to -62. Image pixel
    // (0, 0) then reads byte 62, which is row 3, column 2.
    const int64_t o = static_cast<int64_t>(static_cast<double>(band.pitch) * band.y + band.x + 0.5);
    return band.pixels[static_cast<int64_t>(y) * band.pitch + x - o];
}

// Shared body of emboss and twoside. It makes two edge bands by shifting the mask in opposite
// directions, blurs them if asked, and adds their sum or difference to the colours. Alpha is left
// alone.
void Relief(HCBITMAP* image, const HCBITMAP* mask, float depth, float blurRadius, float angle, bool twoSided) {
    if (!EffectApplies(image, mask, depth, true, true) || std::isnan(blurRadius))
        return;
    // Three units of depth make one pixel of shift, so a depth below 3 changes nothing.
    const float d = depth / 3.0f;
    if (!(d >= 1))
        return;
    // Adding 0.5 before the floor rounds to the nearest pixel. Depth 9 at angle 0 gives the shifts
    // (0, 3) and (0, -3). A NaN or infinite angle yields no value and ends the effect.
    const std::optional<int32_t> dx = pixmora::FloorToInt32(std::sin(angle) * d + 0.5);
    const std::optional<int32_t> dy = pixmora::FloorToInt32(std::cos(angle) * d + 0.5);
    // INT32_MIN has no positive counterpart, so negating it for the second band would overflow.
    if (!dx || !dy || *dx == INT32_MIN || *dy == INT32_MIN)
        return;
    HCBITMAP bands[2] = {EdgeBand(*mask, *dx, *dy), EdgeBand(*mask, -*dx, -*dy)};
    if (bands[0].pixels != nullptr && bands[1].pixels != nullptr) {
        if (blurRadius >= 1) {
            // The limit is applied while the value is still a float, so even an infinite radius
            // becomes 255 before the cast.
            const int32_t rb = static_cast<int32_t>(std::min(std::ceil(blurRadius), static_cast<float>(kMaxBandRadius)));
            BlurBand(bands[0], rb);
            BlurBand(bands[1], rb);
        }
        for (int32_t y = 0; y < image->height; ++y)
            for (int32_t x = 0; x < image->width; ++x) {
                uint8_t* p = PixelOf(*image, x, y);
                if (p[3] == 0)
                    continue;
                const int32_t e1 = BandSample(bands[0], x, y), e2 = BandSample(bands[1], x, y);
                // The difference lightens one side of a shape and darkens the opposite one; the
                // sum lightens both. A value of 100 adds 25500 >> 8 = 99, and -100 adds -100,
                // since the shift rounds down.
                const int32_t v = twoSided ? e1 + e2 : e1 - e2;
                // The colour 0xFFFFFFFF gives each channel the factor 255.
                for (int c = 0; c < 3; ++c)
                    p[c] = ClampToByte(p[c] + ((v * 255) >> 8));
            }
    }
    // Both bands are released here, also when only one of them could be created.
    _bitmap_free(bands[0].pixels);
    _bitmap_free(bands[1].pixels);
}

} // namespace

extern "C" {

void _bitmap_hunch(HCBITMAP* image, const HCBITMAP* mask, float radius, float amount) {
    if (!EffectApplies(image, mask, radius, true, true) || !std::isfinite(amount) || !std::isfinite(radius))
        return;
    // An amount of 0.5 gives q = 1, which would leave the colours as they are, so a narrow range
    // around it returns early. Smaller amounts darken and larger ones lighten.
    const float q = amount * 4 - 1;
    if (q > 0.95f && q < 1.05f)
        return;
    // The minimum is taken in double so that a huge radius cannot overflow the cast. A radius of
    // 0.3 gives 3 taps and r = 1; a radius of 300 is cut to 512 taps and r = 255.
    const int32_t taps = static_cast<int32_t>(std::min(2 * std::ceil(static_cast<double>(radius)) + 1,
                                                       static_cast<double>(kMaxHunchTaps)));
    const int32_t r = (taps - 1) / 2;
    std::vector<float> blurred;
    try {
        // Allocation happens before the first pixel is written, so running out of memory leaves
        // the image unchanged.
        blurred = HunchBlur(*mask, r);
    } catch (const std::bad_alloc&) {
        return;
    }
    const float base = q < 1 ? q : 2 - q;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) {
            uint8_t* p = PixelOf(*image, x, y);
            if (p[3] == 0)
                continue;
            // g runs from base where the blurred mask is 0 to 1 where it is 255, so colours under
            // a full mask stay. With amount 0.25 base is 0, and a half-covered pixel of 200
            // becomes 100. With amount 0.75 base is again 0, but the rest is filled with white:
            // 100 + 127.5, truncated to 227.
            const float g = blurred[static_cast<size_t>(y) * image->width + x] * (1 - base) / 255 + base;
            for (int c = 0; c < 3; ++c)
                p[c] = q < 1 ? TruncToByte(p[c] * g) : TruncToByte(p[c] * g + (1 - g) * 255);
        }
}

void _bitmap_emboss(HCBITMAP* image, const HCBITMAP* mask, float depth, float blurRadius, float angle) {
    Relief(image, mask, depth, blurRadius, angle, false);
}

void _bitmap_twoside(HCBITMAP* image, const HCBITMAP* mask, float depth, float blurRadius, float angle) {
    Relief(image, mask, depth, blurRadius, angle, true);
}

void _bitmap_light(HCBITMAP* image, const HCBITMAP* lightMap, float strength, float level) {
    if (!EffectApplies(image, lightMap, strength, true, false))
        return;
    const double left = image->x, top = image->y;
    // The image must lie wholly inside the light map, otherwise nothing is drawn. The negated form
    // also refuses NaN positions.
    if (!(left >= lightMap->x && top >= lightMap->y &&
          left + image->width <= static_cast<double>(lightMap->x) + lightMap->width &&
          top + image->height <= static_cast<double>(lightMap->y) + lightMap->height))
        return;
    // The difference is not negative at this point, so adding 0.5 and truncating rounds to the
    // nearest pixel.
    const std::optional<int32_t> ox = TruncToInt32(static_cast<double>(image->x) - lightMap->x + 0.5);
    const std::optional<int32_t> oy = TruncToInt32(static_cast<double>(image->y) - lightMap->y + 0.5);
    const std::optional<int32_t> base = TruncToInt32(level * 256.0);
    const std::optional<int32_t> gain = TruncToInt32(strength * 4096.0);
    if (!ox || !oy || !base || !gain)
        return;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) {
            uint8_t* p = PixelOf(*image, x, y);
            const int64_t mx = int64_t{x} + *ox, my = int64_t{y} + *oy;
            if (p[3] == 0 || mx >= lightMap->width || my >= lightMap->height)
                continue;
            const int64_t m = MaskAt(*lightMap, static_cast<int32_t>(mx), static_cast<int32_t>(my));
            // Mask values above the level lighten and those below it darken. With level 0.5 and
            // strength 1, base is 128 and gain 4096, so 200 adds 72 and 100 subtracts 28; at
            // strength 0.5 these become 36 and 14.
            const int64_t d = ((m - *base) * *gain) >> 12;
            for (int c = 0; c < 3; ++c)
                p[c] = ClampToByte(p[c] + d);
        }
}

// A map value of 128 is neutral. Values above it add light, scaled by both strength and height;
// values below it multiply the colour down, where height plays no part.
void _bitmap_bump(HCBITMAP* image, const HCBITMAP* bumpMap, float strength, float height) {
    if (!EffectApplies(image, bumpMap, strength, true, true))
        return;
    const std::optional<int32_t> k = TruncToInt32(strength * 256.0);
    const std::optional<int32_t> hgt = TruncToInt32(height * 256.0);
    if (!k || !hgt)
        return;
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) {
            uint8_t* p = PixelOf(*image, x, y);
            const int64_t m = MaskAt(*bumpMap, x, y);
            if (m >= 128) {
                // With strength and height both 1 the factors are 256 × 256 >> 15 = 2, so a map
                // value of 192 adds 128.
                const int64_t d = ((m - 128) * *hgt * *k) >> 15;
                for (int c = 0; c < 3; ++c)
                    p[c] = ClampToByte(p[c] + d);
            } else {
                // Above strength 1 g turns negative: clamped rather than wrapped.
                const int64_t g = 128 - (((128 - m) * *k) >> 8);
                for (int c = 0; c < 3; ++c)
                    p[c] = ClampToByte((p[c] * g) >> 7);
            }
        }
}

void _bitmap_texture(HCBITMAP* image, HCBITMAP* texture, float strength) {
    if (!EffectApplies(image, texture, strength, false, true))
        return;
    if (strength > 0.99f) {
        // The image takes the texture's block, as the rule says.
        _bitmap_free(image->pixels);
        image->pixels = texture->pixels;
        image->pitch = texture->pitch;
        // The pixels now belong to the image; clearing the pointer keeps the texture from
        // releasing the same block. A caller must expect its texture to be empty after a strength
        // above 0.99.
        texture->pixels = nullptr;
        return;
    }
    // The weight in 1/65536 steps; both weights sum to 65536, so the mix stays within a byte and
    // needs no clamp. Strength 0.5 gives 32768, and 200 mixed with 100 gives 150. The loop covers
    // all four bytes, alpha included.
    const int64_t t = static_cast<int64_t>(strength * 65536.0f + 0.5f);
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* to = PixelOf(*image, 0, y);
        const uint8_t* from = PixelOf(*texture, 0, y);
        for (int32_t i = 0; i < 4 * image->width; ++i)
            to[i] = static_cast<uint8_t>((to[i] * (65536 - t) + from[i] * t) >> 16);
    }
}

} // extern "C"
