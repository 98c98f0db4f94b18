// The exports that create, measure, copy and free bitmap records.
#include <cstdint>
#include <cstring>
#include <limits>

#include "imaging/bitmap/bitmap_heap.h"
#include "imaging/bitmap/bitmap_record.h"
#include "imaging/bitmap/pixel_format.h"
#include "imaging/bitmap/pixmora.h"
#include "imaging/bitmap/row_copy.h"

namespace pixmora {
namespace {

// A record of width x height over the block `allocate` gives for its bytes.
template <typename Allocate>
int32_t CreateRecord(HCBITMAP* out, uint32_t format, float x, float y, int32_t width, int32_t height,
                     Allocate allocate) {
    if (out == nullptr || width < 1 || height < 1)
        return 0;
    const int64_t pitch = RowPitch(width, format, 8);
    // A row beyond int32 or a block beyond uint32 fails like an allocation
    // instead of wrapping into a small block that would later be overrun.
    const int64_t bytes = pitch * height;
    const bool fits = pitch <= std::numeric_limits<int32_t>::max() &&
                      bytes <= std::numeric_limits<uint32_t>::max();
    auto* pixels = fits ? static_cast<uint8_t*>(allocate(static_cast<uint32_t>(bytes))) : nullptr;
    *out = HCBITMAP{width, height, format, 8, fits ? static_cast<int32_t>(pitch) : 0, pixels, x, y, 0};
    return pixels != nullptr ? 1 : 0;
}

} // namespace

int32_t CreateInBlockOf(HCBITMAP* out, void* old, uint32_t format, float x, float y, int32_t width,
                        int32_t height) {
    return CreateRecord(out, format, x, y, width, height,
                        [old](uint32_t bytes) { return BitmapHeap::Regrow(old, bytes); });
}

} // namespace pixmora

extern "C" {

int32_t _bitmap_create(HCBITMAP* out, uint32_t format, float x, float y, int32_t width, int32_t height,
                       int32_t zeroFill) {
    const int32_t made = pixmora::CreateRecord(out, format, x, y, width, height, [](uint32_t bytes) {
        return pixmora::BitmapHeap::Allocate(bytes);
    });
    if (made == 1 && zeroFill != 0)
        std::memset(out->pixels, 0, static_cast<size_t>(out->pitch) * static_cast<size_t>(height));
    return made;
}

void* _bitmap_alloc(uint32_t size) {
    return pixmora::BitmapHeap::Allocate(size);
}

void _bitmap_free(void* p) {
    pixmora::BitmapHeap::Release(p);
}

int32_t _bitmap_pitch(int32_t width, uint32_t format, int32_t bits) {
    const int64_t pitch = pixmora::RowPitch(width, format, bits);
    if (pitch > std::numeric_limits<int32_t>::max() || pitch < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(pitch);
}

int32_t _bitmap_pixel(uint32_t format, int32_t bits) {
    return pixmora::BytesPerPixel(format, bits);
}

void _bitmap_duplicate(HCBITMAP* out, const HCBITMAP* src) {
    if (out == nullptr)
        return;
    if (src == nullptr || src->pixels == nullptr || src->width < 1 || src->height < 1) {
        *out = HCBITMAP{};
        return;
    }
    const HCBITMAP source = *src; // out may be src itself
    _bitmap_create(out, source.format, source.x, source.y, source.width, source.height, 0);
    pixmora::CopyRows(out->pixels, out->pitch, source.pixels, source.pitch, source.height);
}

} // extern "C"
