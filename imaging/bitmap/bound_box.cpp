// The bounding box of the non-empty pixels of a raw 8-bit or 32-bit image.
#include <cstddef>
#include <cstring>

#include "imaging/bitmap/pixmora.h"

namespace {

// Box of the pixels for which IsSet(row, x) holds, as left, top, right,
// bottom with right and bottom exclusive; all −1 when there is none.
template <typename IsSet>
int32_t* FindBox(int32_t* box, int32_t width, int32_t height, IsSet isSet) {
    int32_t left = width, right = -1, top = -1, bottom = -1;
    for (int32_t y = 0; y < height; ++y) {
        int32_t first = 0;
        while (first < width && !isSet(y, first))
            ++first;
        if (first == width)
            continue;
        int32_t last = width - 1;
        while (!isSet(y, last))
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = first < left ? first : left;
        right = last > right ? last : right;
    }
    if (top < 0) {
        box[0] = box[1] = box[2] = box[3] = -1;
    } else {
        box[0] = left;
        box[1] = top;
        box[2] = right + 1;
        box[3] = bottom + 1;
    }
    return box;
}

} // namespace

extern "C" {

int32_t* _image_bound_check_8(int32_t* box, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height) {
    if (box == nullptr)
        return box;
    if (pixels == nullptr || width < 1 || height < 1)
        return FindBox(box, 0, 0, [](int32_t, int32_t) { return false; });
    return FindBox(box, width, height, [&](int32_t y, int32_t x) {
        return pixels[static_cast<ptrdiff_t>(y) * pitch + x] != 0;
    });
}

int32_t* _image_bound_check_32(int32_t* box, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height) {
    if (box == nullptr)
        return box;
    if (pixels == nullptr || width < 1 || height < 1)
        return FindBox(box, 0, 0, [](int32_t, int32_t) { return false; });
    return FindBox(box, width, height, [&](int32_t y, int32_t x) {
        uint32_t value;
        std::memcpy(&value, pixels + static_cast<ptrdiff_t>(y) * pitch + ptrdiff_t{4} * x, 4);
        return value != 0;
    });
}

} // extern "C"
