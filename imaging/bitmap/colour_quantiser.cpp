/*
 * Turns 32-bit pixels into a palette and one index per pixel in two passes over the picture. The
 * first pass counts each distinct opaque colour; the counted list is then cut into boxes, each a
 * contiguous range of that one list, and each box becomes a palette entry holding its weighted
 * mean. The second pass looks every pixel up by the same key, so both passes must use the same
 * alpha test.
 */
#include "imaging/bitmap/colour_quantiser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <unordered_map>

namespace pixmora {
namespace {

// Leaves one of the 256 values of a byte index for the transparent entry.
constexpr size_t kMaxOpaqueColours = 255;

struct ColourCount {
    uint32_t rgb; // 0x00RRGGBB
    uint64_t count;
};

int Channel(uint32_t rgb, int c) {
    return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF); // 0 red, 1 green, 2 blue
}

// A box of colours [begin, end) of the shared list.
struct ColourBox {
    size_t begin, end;
    int widestChannel;
    int range;
};

// Starting the range at -1 lets red win when all channels are flat, and a tie keeps the earlier
// channel. A box of one colour gets range 0.
ColourBox Measure(const std::vector<ColourCount>& colours, size_t begin, size_t end) {
    ColourBox box{begin, end, 0, -1};
    for (int c = 0; c < 3; ++c) {
        int low = 255, high = 0;
        for (size_t i = begin; i < end; ++i) {
            low = std::min(low, Channel(colours[i].rgb, c));
            high = std::max(high, Channel(colours[i].rgb, c));
        }
        if (high - low > box.range)
            box.range = high - low, box.widestChannel = c;
    }
    return box;
}

} // namespace

QuantisedImage QuantiseColours(const uint8_t* bgra, size_t pixelCount) {
    QuantisedImage result;
    std::unordered_map<uint32_t, uint64_t> histogram;
    for (size_t i = 0; i < pixelCount; ++i) {
        const uint8_t* p = bgra + 4 * i;
        if (p[3] >= 128)
            ++histogram[uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]];
        else
            result.transparentIndex = 0; // placed after the palette below
    }
    std::vector<ColourCount> colours;
    colours.reserve(histogram.size());
    for (const auto& [rgb, count] : histogram)
        colours.push_back({rgb, count});
    // The hash map's iteration order is unspecified, so sorting gives the cuts a fixed starting
    // order.
    std::sort(colours.begin(), colours.end(), [](const ColourCount& a, const ColourCount& b) { return a.rgb < b.rgb; });

    // Median cut: split the box with the widest channel range at the median
    // pixel until there are enough boxes or none can be split.
    std::vector<ColourBox> boxes;
    if (!colours.empty())
        boxes.push_back(Measure(colours, 0, colours.size()));
    while (boxes.size() < kMaxOpaqueColours) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const ColourBox& a, const ColourBox& b) { return a.range < b.range; });
        // The first test covers a picture with no opaque pixel. Histogram keys are distinct, so
        // range 0 means a single colour, and stopping there leaves every colour in its own box
        // with its exact value.
        if (widest == boxes.end() || widest->range <= 0)
            break;
        // A copy, because the element is overwritten below and push_back may move the vector.
        const ColourBox box = *widest;
        const int c = box.widestChannel;
        std::sort(colours.begin() + static_cast<ptrdiff_t>(box.begin), colours.begin() + static_cast<ptrdiff_t>(box.end),
                  [c](const ColourCount& a, const ColourCount& b) { return Channel(a.rgb, c) < Channel(b.rgb, c); });
        uint64_t total = 0, running = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += colours[i].count;
        size_t split = box.begin + 1;
        // Stopping before the last colour keeps both halves non-empty. Counts 1, 1, 8 total 10:
        // the running 1 and 2 never reach half, so the split falls before the 8.
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            running += colours[i].count;
            split = i + 1;
            if (running * 2 >= total)
                break;
        }
        *widest = Measure(colours, box.begin, split);
        boxes.push_back(Measure(colours, split, box.end));
    }

    std::unordered_map<uint32_t, uint8_t> entryOf;
    for (const ColourBox& box : boxes) {
        std::array<uint64_t, 3> sum{};
        uint64_t weight = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < 3; ++c)
                sum[c] += static_cast<uint64_t>(Channel(colours[i].rgb, c)) * colours[i].count;
            weight += colours[i].count;
        }
        uint32_t mean = 0;
        // Rounds to nearest; weight is at least 1 because no box is empty. Red 10 three times and
        // 13 once gives (43 + 2) / 4 = 11.
        for (int c = 0; c < 3; ++c)
            mean |= static_cast<uint32_t>((sum[c] + weight / 2) / weight) << (16 - 8 * c);
        const uint8_t entry = static_cast<uint8_t>(result.palette.size());
        result.palette.push_back(mean);
        for (size_t i = box.begin; i < box.end; ++i)
            entryOf[colours[i].rgb] = entry;
    }
    // Until here the index was only a flag. The entry goes last, so its index is at most 255.
    if (result.transparentIndex >= 0) {
        result.transparentIndex = static_cast<int>(result.palette.size());
        result.palette.push_back(0);
    }
    result.indices.resize(pixelCount);
    for (size_t i = 0; i < pixelCount; ++i) {
        const uint8_t* p = bgra + 4 * i;
        result.indices[i] = p[3] >= 128 ? entryOf[uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]]
                                        : static_cast<uint8_t>(result.transparentIndex);
    }
    return result;
}

} // namespace pixmora
