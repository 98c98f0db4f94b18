// The colour adjustment of a channel as lookup tables: Y through a 256-entry
// brightness/contrast table, (U, V) through a 256x256 table of pairs for hue
// and saturation. Built once per change and then shared read-only by the
// channel's renderer and its snapshots, so any thread may read them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentho {

// The colour dialog's values, clamped to its ranges on construction:
// hue 0..360 degrees, saturation 0..255, brightness -255..255,
// contrast -100..100.
struct ColourValues {
    int hue = 0;
    int saturation = 0;
    int brightness = 0;
    int contrast = 0;

    static ColourValues Clamped(int hue, int saturation, int brightness, int contrast);
    // All four 0: the picture stays as decoded.
    bool Plain() const { return hue == 0 && saturation == 0 && brightness == 0 && contrast == 0; }
};

// Y' = (Y - 128) x (1 + contrast / 100) + 128 + brightness / 2;
// (U', V') - 128 = (1 + saturation / 255) x rotation by hue of (U, V) - 128;
// each rounded half away from zero and clamped to 0..255.
class ColourTables {
public:
    explicit ColourTables(const ColourValues& values);

    const ColourValues& Values() const { return values_; }
    // The tables that change nothing (brightness and contrast 0; hue 0 or 360
    // and saturation 0), whose planes need no copy.
    bool LumaUnchanged() const { return values_.brightness == 0 && values_.contrast == 0; }
    bool ChromaUnchanged() const { return values_.hue % 360 == 0 && values_.saturation == 0; }
    uint8_t Luma(uint8_t y) const { return luma_[y]; }
    // {U', V'} of (U, V).
    const std::array<uint8_t, 2>& Chroma(uint8_t u, uint8_t v) const { return chroma_[std::size_t{u} << 8 | v]; }

    // Rows of `width` samples: a luma plane, then the two chroma planes.
    void MapLuma(const uint8_t* from, int fromStride, uint8_t* to, int toStride, int width, int height) const;
    void MapChroma(const uint8_t* fromU, const uint8_t* fromV, int fromStrideU, int fromStrideV, uint8_t* toU,
                   uint8_t* toV, int toStride, int width, int height) const;

private:
    ColourValues values_;
    std::array<uint8_t, 256> luma_{};
    std::vector<std::array<uint8_t, 2>> chroma_;  // 128 KiB
};

}  // namespace zentho
