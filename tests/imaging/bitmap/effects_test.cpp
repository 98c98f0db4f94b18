/*
 * Checks the blur, the effects that reshape a mask, and the effects that shade an image by a mask,
 * map or texture. The blur is compared byte by byte with a slow reference written here, and the
 * reference takes its weights from the library's own kernel, which is checked first. The mask and
 * table tests use numbers that can be worked out by hand, while the relief tests only ask which
 * side gets lighter or darker. Bad numbers, wrong formats and failed allocations must leave the
 * bitmap as it was or, for a relief band, fall back to the unblurred one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "imaging/bitmap/bitmap_heap.h"
#include "imaging/bitmap/pixmora.h"
#include "imaging/bitmap/separable_blur.h"
#include "tests/imaging/bitmap/bitmap_fixture.h"

namespace {

using pixmoratest::OwnedBitmap;
using Bytes = std::vector<uint8_t>;

// Comparisons with NaN are false, so a range check written as "below the limit, then return" would
// let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(BlurKernel, RadiusOneWeightsAndTheSumNearOnePointFour) {
    // The weights are in units of 1/2048: 159 + 2548 + 159 = 2866, or 1.399. They do not add up to
    // 1, so the blur brightens as well as spreads.
    EXPECT_EQ(pixmora::BlurKernel(3), (std::vector<int32_t>{159, 2548, 159}));
    for (int32_t taps : {9, 65, 257, 511}) {
        const std::vector<int32_t> kernel = pixmora::BlurKernel(taps);
        ASSERT_EQ(static_cast<int32_t>(kernel.size()), taps);
        int64_t sum = 0;
        for (int32_t k : kernel)
            sum += k;
        // Truncation can lose almost 1/2048 per weight, so the tolerance grows with the number of
        // taps.
        EXPECT_NEAR(sum / 2048.0, 1.4, 0.01 + taps / 2048.0); // each weight truncated
    }
    // The request is capped at 512, and an even count has no middle weight, so 2·255 + 1 = 511
    // remain.
    EXPECT_EQ(pixmora::BlurKernel(2000).size(), 511u); // 512 taps make r = 255
}

// Both passes as integers: out = sat(floor((Σ K[k]·in[j + 2r − k] + 1024) / 2048)).
std::vector<int> OracleBlur(const std::vector<int>& src, int w, int h, const std::vector<int32_t>& kernel, int& W,
                            int& H) {
    // The kernel has 2r + 1 weights, and the result grows by r on each of the four sides.
    const int r = static_cast<int>(kernel.size() - 1) / 2;
    W = w + 2 * r, H = h + 2 * r;
    // Pixels outside the source read as 0, so the edges fade out instead of repeating the border.
    const auto sample = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : src[y * w + x]; };
    const auto pass = [&](auto at) {
        // Starting from 1024, half of 2048, rounds to nearest. The clamp at the end is needed
        // because the weights add up to about 1.4: a flat area of 255 would come out near 357.
        int64_t sum = 1024;
        for (int k = 0; k <= 2 * r; ++k)
            sum += int64_t{kernel[k]} * at(2 * r - k);
        return static_cast<int>(std::clamp<int64_t>(sum >= 0 ? sum / 2048 : -((-sum + 2047) / 2048), 0, 255));
    };
    // Row pass over rows −r .. h + r − 1 (zero outside the source), then columns.
    std::vector<int> rows(static_cast<size_t>(W) * (h + 4 * r));
    // Row y is stored at y + 2r, so the extra empty rows above the source have valid indexes. The
    // column pass for output row i reads stored rows i to i + 2r, at most h + 4r − 1, which is the
    // last one.
    for (int y = -2 * r; y < h + 2 * r; ++y)
        for (int j = 0; j < W; ++j)
            rows[(y + 2 * r) * W + j] = pass([&](int i) { return sample(j + i - 2 * r, y); });
    std::vector<int> out(static_cast<size_t>(W) * H);
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j)
            out[i * W + j] = pass([&](int k) { return rows[(i + k) * W + j]; });
    return out;
}

TEST(Blur, ACentredDotMatchesTheIntegerPassesAndGrowsByTheRadius) {
    // Radius 17 is wider than the 5×3 mask, so the kernel reaches over both edges at once.
    for (int radius : {1, 2, 5, 17}) {
        SCOPED_TRACE(radius);
        OwnedBitmap b(ALPH, 5, 3, 10, 20);
        b.at(2, 1) = 255;
        b.at(0, 0) = 90;
        b->depth = 6;
        _bitmap_blur(b.get(), radius, 0);
        std::vector<int> src(15, 0);
        // Index 7 is row 1, column 2 of a row of five: the same dot as in the bitmap, but without
        // padding.
        src[7] = 255;
        src[0] = 90;
        int W, H;
        const std::vector<int> expected = OracleBlur(src, 5, 3, pixmora::BlurKernel(2 * radius + 1), W, H);
        ASSERT_EQ(b->width, W);
        ASSERT_EQ(b->height, H);
        // The origin moves back by the radius while the size grows by twice that, so the picture
        // stays in place. For radius 1, 5×3 at (10, 20) becomes 7×5 at (9, 19).
        EXPECT_EQ(b->x, 10.0f - radius);
        EXPECT_EQ(b->y, 20.0f - radius);
        EXPECT_EQ(b->depth, 6);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(b.at(x, y), expected[y * W + x]) << x << "," << y;
    }
}

TEST(Blur, RadiusZeroDoesNothingAndLargeRadiiStopAt128) {
    OwnedBitmap b(ALPH, 4, 4, 0, 0, 7);
    // A blur that runs puts its result in a new block, so an unchanged pointer shows that none of
    // the three calls did any work.
    uint8_t* pixels = b->pixels;
    _bitmap_blur(b.get(), 0, 0);
    _bitmap_blur(b.get(), -5, 0);
    _bitmap_blur(b.get(), 3, kNaN);
    EXPECT_EQ(b->pixels, pixels);
    _bitmap_blur(b.get(), 200, 0);
    // The radius of 200 is held at 128, which adds 256 to each side length.
    EXPECT_EQ(b->width, 4 + 256);
    EXPECT_EQ(b->height, 4 + 256);
    EXPECT_EQ(b->x, -128.0f);
    EXPECT_EQ(b->y, -128.0f);
}

TEST(Blur, GainMultipliesTheBlurredBytes) {
    struct Case {
        float strength;
        uint32_t factor; // 16.16
    };
    // The factor is 65536 / (1 − strength), so 0.5 doubles. Strength 1.0 would divide by zero and
    // is treated as 0.99, about a hundredfold. At 0.01 there is no gain at all, although the
    // formula would give slightly more than 65536.
    const Case cases[] = {{0.5f, 131072}, {1.0f, static_cast<uint32_t>(65536.0f / (1.0f - 0.99f))}, {0.01f, 65536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        OwnedBitmap plain(ALPH, 6, 6);
        OwnedBitmap gained(ALPH, 6, 6);
        plain.at(2, 2) = gained.at(2, 2) = 200;
        plain.at(3, 4) = gained.at(3, 4) = 30;
        // The same mask blurred without gain is the reference, so this test depends only on the
        // multiplication that follows the blur.
        _bitmap_blur(plain.get(), 2, 0);
        _bitmap_blur(gained.get(), 2, c.strength);
        for (int y = 0; y < plain->height; ++y)
            for (int x = 0; x < plain->width; ++x)
                ASSERT_EQ(gained.at(x, y), std::min<uint64_t>(255, (uint64_t{plain.at(x, y)} * c.factor) >> 16));
    }
}

TEST(Blur, NonMasksAndFailedAllocationsKeepTheBitmap) {
    OwnedBitmap image(IMGE, 4, 4, 0, 0, 7);
    uint8_t* pixels = image->pixels;
    _bitmap_blur(image.get(), 2, 0);
    EXPECT_EQ(image->pixels, pixels);
    OwnedBitmap mask(ALPH, 4, 4, 1, 1, 7);
    pixels = mask->pixels;
    // The next allocation fails, so the blur cannot get its result block. Size and position must
    // not have been changed by then, or the record would no longer match the old pixels.
    pixmora::BitmapHeap::FailAllocationAfterForTesting(0);
    _bitmap_blur(mask.get(), 2, 0);
    EXPECT_EQ(mask->pixels, pixels);
    EXPECT_EQ(mask->width, 4);
    EXPECT_EQ(mask->x, 1.0f);
}

TEST(MaskEffects, ThickSmoothsAlongItsMode) {
    struct Case {
        int32_t mode;
        int w, h;
        Bytes before, after;
    };
    // 0x48 works along rows, 0x56 along columns, 0x4856 in both directions, and 0x1234 does
    // nothing. In {8, 0, 16, 4} the ends average two bytes, (8 + 0) / 2 = 4 and (16 + 4) / 2 = 10.
    // The inner ones use weights 1 2 1: (8 + 0 + 16) / 4 = 6 and (0 + 32 + 4) / 4 = 9. The
    // neighbours must be the old bytes, not those already smoothed.
    const Case cases[] = {
        {0x48, 3, 1, {0, 255, 0}, {127, 127, 127}},
        {0x48, 2, 1, {0, 255}, {0, 255}}, // too narrow
        {0x56, 1, 3, {0, 255, 0}, {127, 127, 127}},
        {0x48, 4, 1, {8, 0, 16, 4}, {4, 6, 9, 10}},
        {0x4856, 3, 3, {0, 0, 0, 0, 160, 0, 0, 0, 0}, {40, 40, 40, 40, 40, 40, 40, 40, 40}},
        // Corner: 2×2 sum >> 2; edges: (1 2 1 + 1 2 1) >> 3; centre 1 2 1 / 2 4 2 / 1 2 1 >> 4.
        {0x4856, 3, 3, {16, 0, 0, 0, 0, 0, 0, 0, 0}, {4, 2, 0, 2, 1, 0, 0, 0, 0}},
        {0x1234, 3, 3, {16, 0, 0, 0, 0, 0, 0, 0, 0}, {16, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mode << std::dec << " " << c.w << "x" << c.h);
        OwnedBitmap b(ALPH, c.w, c.h);
        // Filled by coordinates, because a row in the bitmap is 64 bytes long while the table's
        // rows are not padded.
        for (int i = 0; i < c.w * c.h; ++i)
            b.at(i % c.w, i / c.w) = c.before[i];
        _bitmap_thick(b.get(), 0, c.mode);
        Bytes after;
        for (int i = 0; i < c.w * c.h; ++i)
            after.push_back(b.at(i % c.w, i / c.w));
        EXPECT_EQ(after, c.after);
    }
}

TEST(MaskEffects, ExpendStretchesAndInverts) {
    struct Case {
        int32_t level, invert;
        Bytes expected; // of 0, 100, 199, 200, 255
    };
    // Level 55 scales by 255 / (255 − 55) = 1.275: 100 becomes 127, 199 becomes 253, and from 200
    // on the result is 255. Inverting comes after the stretch, so 127 turns into 128. At level 255
    // the divisor would be 0, so all bytes become 255, even the 0; 1000 behaves the same.
    const Case cases[] = {
        {55, 0, {0, 127, 253, 255, 255}},
        {55, 1, {255, 128, 2, 0, 0}},
        {0, 1, {255, 155, 56, 55, 0}},
        {0, 0, {0, 100, 199, 200, 255}},
        {255, 0, {255, 255, 255, 255, 255}},
        {1000, 0, {255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        OwnedBitmap b(ALPH, 5, 1);
        b.SetRows({{0, 100, 199, 200, 255}});
        _bitmap_expend(b.get(), c.level, c.invert);
        EXPECT_EQ(b.Row(0), c.expected) << c.level << " " << c.invert;
    }
}

// An image of one colour over the whole bitmap, and a disc mask.
void FillImage(OwnedBitmap& image, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    // The channels lie in memory as blue, green, red, alpha, matching the order of the arguments.
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            image.at(x, y, 0) = b, image.at(x, y, 1) = g, image.at(x, y, 2) = r, image.at(x, y, 3) = a;
        }
}

void FillDisc(OwnedBitmap& mask, float cx, float cy, float radius) {
    // The edge is hard: a pixel is either 255 or 0, with no values in between, so any soft
    // transition in a result comes from the effect.
    for (int y = 0; y < mask->height; ++y)
        for (int x = 0; x < mask->width; ++x)
            mask.at(x, y) = std::hypot(x - cx, y - cy) <= radius ? 255 : 0;
}

TEST(ImageEffects, HunchAtHalfChangesNothingAndAtAQuarterDarkensOutsideTheMask) {
    OwnedBitmap image(IMGE, 40, 40);
    OwnedBitmap mask(ALPH, 40, 40);
    FillImage(image, 200, 100, 50, 255);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            mask.at(x, y) = 255;
    // One half is the neutral strength. It runs first on the same image, so the call below still
    // starts from the fill colour.
    _bitmap_hunch(image.get(), mask.get(), 3, 0.5f);
    EXPECT_EQ(image.at(0, 0, 0), 200);
    _bitmap_hunch(image.get(), mask.get(), 3, 0.25f);
    EXPECT_EQ(image.at(0, 0, 0), 0);   // far outside: black
    EXPECT_EQ(image.at(0, 0, 3), 255); // alpha stays
    // This pixel lies ten pixels inside the 20×20 square, too far in for the darkening to reach.
    EXPECT_EQ(image.at(20, 20, 0), 200);
    EXPECT_EQ(image.at(20, 20, 1), 100);
    // A value strictly between 0 and 200 shows that the transition is gradual and not a cut along
    // the mask.
    EXPECT_LT(image.at(10, 20, 0), 200); // the edge darkens
    EXPECT_GT(image.at(10, 20, 0), 0);
}

TEST(ImageEffects, EmbossLightsTheSideFacingItsAngle) {
    // A disc; angle 0 subtracts the mask shifted down by the depth, so the
    // band that brightens lies on the disc's upper side and the one that
    // darkens below; π/2 lights the left side, π the lower one.
    struct Case {
        float angle;
        int litX, litY, darkX, darkY;
    };
    // The disc has its centre at (20, 20) and radius 8, so the points 7 pixels away, at 13 and 27,
    // lie just inside its edge, where the band is expected.
    const Case cases[] = {{0.0f, 20, 13, 20, 27}, {std::numbers::pi_v<float> / 2, 13, 20, 27, 20},
                          {std::numbers::pi_v<float>, 20, 27, 20, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        OwnedBitmap image(IMGE, 41, 41);
        OwnedBitmap mask(ALPH, 41, 41);
        FillImage(image, 128, 128, 128, 255);
        FillDisc(mask, 20, 20, 8);
        _bitmap_emboss(image.get(), mask.get(), 9, 0, c.angle);
        EXPECT_GT(image.at(c.litX, c.litY, 0), 128);
        EXPECT_LT(image.at(c.darkX, c.darkY, 0), 128);
        // Here the mask and its shifted copy are both 255, and in the corner below both are 0, so
        // their difference changes nothing.
        EXPECT_EQ(image.at(20, 20, 0), 128); // the middle has no edge
        EXPECT_EQ(image.at(0, 0, 0), 128);
    }
}

TEST(ImageEffects, ReliefBelowDepthThreeOrWithBadArgumentsDoesNothing) {
    OwnedBitmap mask(ALPH, 21, 21);
    FillDisc(mask, 10, 10, 5);
    // 2.9 lies just under the smallest depth that works. NaN is tried in each of the three
    // numbers, and 3e30 and infinity give a shift that no integer coordinate can hold.
    for (auto [depth, blur, angle] : {std::tuple{2.9f, 0.0f, 0.0f}, std::tuple{9.0f, 0.0f, kNaN},
                                      std::tuple{kNaN, 0.0f, 0.0f}, std::tuple{9.0f, kNaN, 0.0f},
                                      std::tuple{3e30f, 0.0f, 0.3f}, std::tuple{kInf, 0.0f, 0.3f}}) {
        OwnedBitmap image(IMGE, 21, 21);
        FillImage(image, 128, 128, 128, 255);
        _bitmap_emboss(image.get(), mask.get(), depth, blur, angle);
        // Both effects run on the same image, so a change made by either one shows in the loop
        // below.
        _bitmap_twoside(image.get(), mask.get(), depth, blur, angle);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x)
                ASSERT_EQ(image.at(x, y, 0), 128) << depth << " " << blur << " " << angle;
    }
}

TEST(ImageEffects, BlurredBandsOfAnyRadiusStayInsideTheirBitmaps) {
    OwnedBitmap mask(ALPH, 15, 9);
    FillDisc(mask, 7, 4, 4);
    // The radii go far beyond the 15×9 mask and up to infinity. The value check is loose; the main
    // demand is that reading the enlarged bands never leaves their blocks.
    for (float blur : {1.0f, 2.5f, 40.0f, 300.0f, 5000.0f, kInf}) {
        OwnedBitmap image(IMGE, 15, 9);
        FillImage(image, 128, 128, 128, 255);
        _bitmap_twoside(image.get(), mask.get(), 6, blur, 1.0f);
        EXPECT_GE(image.at(7, 0, 0), 128) << blur; // twoside only brightens
    }
    // The first band's blurred bitmap cannot be made: that band stays unblurred
    // and is read where it lies, so the relief still shows.
    OwnedBitmap image(IMGE, 15, 9);
    FillImage(image, 128, 128, 128, 255);
    // The first two allocations succeed and the third fails.
    pixmora::BitmapHeap::FailAllocationAfterForTesting(2);
    _bitmap_twoside(image.get(), mask.get(), 6, 3, 0.0f);
    // Angle 0 lights the upper side, and (7, 0) is the topmost pixel of the disc, exactly 4 away
    // from its centre.
    EXPECT_GT(image.at(7, 0, 0), 128);
}

TEST(ImageEffects, LightBumpAndTextureFollowTheirTables) {
    struct Case {
        const char* name;
        uint8_t colour, map;
        float strength, second;
        uint8_t expected;
    };
    // In the first light row the level is 64 and the strength 4096, so 200 − 64 = 136 is added to
    // 100. In the first bump row both factors are 128: 100·128·128 >> 15 = 50 is added. For the
    // map value 64, g = 128 − 64 = 64 and 100·64 >> 7 = 50. The texture row with 0.25 takes three
    // quarters of 100 and one quarter of 200, which is 125.
    const Case cases[] = {
        // light: d = ((m − trunc(level·256)) · trunc(strength·4096)) >> 12
        {"light", 100, 200, 1.0f, 0.25f, 236},
        {"light", 100, 0, 0.5f, 0.5f, 36},
        {"light", 100, 0, 2.0f, 1.0f, 0},
        {"light", 250, 255, 1.0f, 0.0f, 255},
        // bump above 128: d = ((m − 128) · hgt · k) >> 15
        {"bump", 100, 228, 0.5f, 0.5f, 150},
        {"bump", 100, 255, 4.0f, 4.0f, 255},
        // bump below 128: g = 128 − ((128 − m) · k >> 8), c = (c · g) >> 7
        {"bump", 100, 64, 1.0f, 1.0f, 50},
        {"bump", 100, 0, 3.0f, 1.0f, 0}, // g negative: clamped, not wrapped
        // texture: (i · (65536 − t) + x · t) >> 16
        {"texture", 100, 200, 0.5f, 0, 150},
        {"texture", 100, 200, 0.25f, 0, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << int{c.colour} << " " << int{c.map});
        // The fill sets alpha to the same value as the colours, so one number tells whether alpha
        // was mixed or left alone.
        OwnedBitmap image(IMGE, 3, 2, 0, 0, c.colour);
        if (std::string(c.name) == "texture") {
            OwnedBitmap texture(IMGE, 3, 2, 0, 0, c.map);
            _bitmap_texture(image.get(), texture.get(), c.strength);
            EXPECT_EQ(image.at(2, 1, 3), c.expected); // alpha mixes too
        } else {
            OwnedBitmap map(ALPH, 3, 2, 0, 0, c.map);
            if (std::string(c.name) == "light")
                _bitmap_light(image.get(), map.get(), c.strength, c.second);
            else
                _bitmap_bump(image.get(), map.get(), c.strength, c.second);
            EXPECT_EQ(image.at(2, 1, 3), c.colour); // alpha stays
        }
        // The last pixel's blue and the first pixel's red are checked, so both ends of the bitmap
        // and more than one channel are covered.
        EXPECT_EQ(image.at(2, 1, 0), c.expected);
        EXPECT_EQ(image.at(0, 0, 2), c.expected);
    }
}

TEST(ImageEffects, TextureAboveNinetyNineHundredthsHandsOverItsBlock) {
    OwnedBitmap image(IMGE, 3, 2, 0, 0, 1);
    HCBITMAP texture;
    ASSERT_EQ(_bitmap_create(&texture, IMGE, 0, 0, 3, 2, 1), 1);
    // The address is kept here because the texture's own pointer is null after the call.
    uint8_t* block = texture.pixels;
    _bitmap_texture(image.get(), &texture, 1.0f);
    // The image now owns this block and frees it at the end of the scope. The texture is a bare
    // record and must not be freed as well, which its null pointer ensures.
    EXPECT_EQ(image->pixels, block);
    EXPECT_EQ(texture.pixels, nullptr);
}

TEST(ImageEffects, PreconditionsAndBadNumbersLeaveTheImage) {
    OwnedBitmap mask(ALPH, 3, 2, 0, 0, 255);
    OwnedBitmap smallMask(ALPH, 2, 2, 0, 0, 255);
    OwnedBitmap texture(IMGE, 3, 2, 0, 0, 255);
    OwnedBitmap offsetLight(ALPH, 3, 2, 0.5f, 0, 255);
    OwnedBitmap image(IMGE, 3, 2, 0, 0, 100);
    // If it were applied, trunc(0.005·4096) = 20 and 255·20 >> 12 = 1 would turn the 100 into 101,
    // so even this tiny strength would be noticed.
    _bitmap_light(image.get(), mask.get(), 0.005f, 0);           // strength below 0.01
    _bitmap_light(image.get(), mask.get(), kNaN, 0);
    _bitmap_light(image.get(), mask.get(), 1, kNaN);
    // Finite, but far too large for the conversion to a 4096-step integer, so it has to be refused
    // like NaN.
    _bitmap_light(image.get(), mask.get(), 1e30f, 0);
    _bitmap_light(image.get(), offsetLight.get(), 1, 0);          // the map does not cover the image
    _bitmap_bump(image.get(), smallMask.get(), 1, 1);             // other size
    _bitmap_bump(image.get(), texture.get(), 1, 1);               // not a mask
    _bitmap_bump(image.get(), mask.get(), 1, kInf);
    _bitmap_texture(image.get(), mask.get(), 0.5f);               // a mask is no texture
    _bitmap_hunch(image.get(), mask.get(), 3, kNaN);
    _bitmap_hunch(image.get(), mask.get(), kInf, 0.1f);
    _bitmap_hunch(mask.get(), mask.get(), 3, 0.1f);               // a mask is no image
    // The calls share one image, so a single one that got through would disturb the final bytes,
    // alpha included. The mask is checked too, as one call passed it in the place of the image.
    EXPECT_EQ(image.Row(1), Bytes(12, 100));
    EXPECT_EQ(mask.Row(1), Bytes(3, 255));
}

} // namespace
