// Small helpers of the bitmap library's tests: bitmaps that free themselves
// and pixel access by coordinates.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "imaging/bitmap/pixmora.h"

namespace pixmoratest {

// A bitmap made by _bitmap_create and freed at the end of the scope.
class OwnedBitmap {
public:
    OwnedBitmap(uint32_t format, int32_t width, int32_t height, float x = 0, float y = 0, uint8_t fill = 0);
    ~OwnedBitmap();
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;

    HCBITMAP* operator->() { return &bitmap_; }
    HCBITMAP* get() { return &bitmap_; }
    HCBITMAP& operator*() { return bitmap_; }

    uint8_t& at(int32_t x, int32_t y, int32_t channel = 0);
    // Rows of single bytes (ALPH) given top to bottom.
    void SetRows(std::initializer_list<std::vector<uint8_t>> rows);
    std::vector<uint8_t> Row(int32_t y) const;

private:
    HCBITMAP bitmap_{};
};

} // namespace pixmoratest
