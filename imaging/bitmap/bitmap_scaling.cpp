// Scaled copies, scaling in place, canvas growth and edge replication of
// bitmap records; resampling is the JPEG/imaging library's linear resize.
// A new block replaces the old one only once it is complete.
#include <cstddef>
#include <cstring>
#include <optional>

#include "imaging/bitmap/pixel_format.h"
#include "imaging/bitmap/pixmora.h"
#include "imaging/jpeg/imvex.h"

namespace {

constexpr int32_t kLinearResize = 100;

struct RectSize {
    int32_t width;
    int32_t height;
};

// The size of a non-empty rectangle that fits int32.
std::optional<RectSize> SizeOf(const RECT* r) {
    if (r == nullptr)
        return std::nullopt;
    // Widened before subtracting, since the edges may lie further apart than int32 can hold:
    // -2000000000 to 2000000000 is 4000000000 wide and is refused below.
    const int64_t width = int64_t{r->right} - r->left, height = int64_t{r->bottom} - r->top;
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return std::nullopt;
    return RectSize{static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

bool HasPixels(const HCBITMAP* b) {
    return b != nullptr && b->pixels != nullptr && b->width >= 1 && b->height >= 1;
}

// Resizes src into dst when both have the same format and pixels; one-byte
// and four-byte pixels only (the resize reads no other size).
void Resample(const HCBITMAP& src, const HCBITMAP& dst) {
    // The resize converts nothing, so it needs the same pixel layout on both sides.
    if (src.format != dst.format || src.pixels == nullptr || dst.pixels == nullptr)
        return;
    const int32_t bytesPerPixel = pixmora::BytesPerPixel(src.format, src.bits);
    if (bytesPerPixel == 1)
        Imvex_Resize8(src.pixels, src.pitch, src.width, src.height, dst.pixels, dst.pitch, dst.width, dst.height,
                      kLinearResize);
    else if (bytesPerPixel == 4)
        Imvex_Resize32(src.pixels, src.pitch, src.width, src.height, dst.pixels, dst.pitch, dst.width, dst.height,
                       kLinearResize);
}

// b takes the new record, keeping its depth; its old block is freed.
void Replace(HCBITMAP* b, const HCBITMAP& next) {
    // The assignment below overwrites the whole record, so the depth is saved and the old block
    // freed before it. Afterwards b owns next's block, and the caller must not free it.
    const int32_t depth = b->depth;
    _bitmap_free(b->pixels);
    *b = next;
    b->depth = depth;
}

// The 64-bit arguments keep row times pitch from overflowing. Row 5, column 10 of a one-byte
// bitmap with pitch 128 lies 650 bytes in.
uint8_t* PixelAt(const HCBITMAP& b, int64_t column, int64_t row) {
    return b.pixels + row * b.pitch + column * pixmora::BytesPerPixel(b.format, b.bits);
}

} // namespace

extern "C" {

// Builds a new bitmap at r and leaves src alone. A block that out already names is not freed here.
// If the checks or the creation fail, out is not written.
int32_t _bitmap_scale_to_roughly(const HCBITMAP* src, HCBITMAP* out, const RECT* r) {
    const std::optional<RectSize> size = SizeOf(r);
    if (!size || !HasPixels(src) || out == nullptr)
        return 0;
    // At equal size a plain copy is enough. The duplicate takes over src's position, so r's is set
    // afterwards.
    if (size->width == src->width && size->height == src->height) {
        _bitmap_duplicate(out, src);
        out->x = static_cast<float>(r->left);
        out->y = static_cast<float>(r->top);
        // The duplicate returns nothing, so the pixel pointer is what tells whether its block
        // could be had.
        return out->pixels != nullptr ? 1 : 0;
    }
    HCBITMAP next;
    if (_bitmap_create(&next, src->format, static_cast<float>(r->left), static_cast<float>(r->top), size->width,
                       size->height, 0) != 1)
        return 0;
    Resample(*src, next);
    *out = next;
    return 1;
}

// Works in place: the pixels are rebuilt only when the size changes, the position is set in either
// case. When no block can be had, b keeps its pixels, size and position.
void _bitmap_scale_to(HCBITMAP* b, const RECT* r) {
    const std::optional<RectSize> size = SizeOf(r);
    if (!size || !HasPixels(b))
        return;
    if (size->width != b->width || size->height != b->height) {
        HCBITMAP next;
        if (_bitmap_create(&next, b->format, 0, 0, size->width, size->height, 0) != 1)
            return;
        Resample(*b, next);
        Replace(b, next);
    }
    b->x = static_cast<float>(r->left);
    b->y = static_cast<float>(r->top);
}

// Cuts part out of b, scales it to target's size and moves b to target's corner. part counts b's
// own pixels, while target lies on the placement plane.
void _bitmap_scale_part_to(HCBITMAP* b, const RECT* part, const RECT* target) {
    const std::optional<RectSize> size = SizeOf(target);
    if (!size || !HasPixels(b) || part == nullptr)
        return;
    // The part must be non-empty and lie wholly inside b; its right and bottom edges are
    // exclusive. This also keeps the differences below from overflowing.
    if (!(0 <= part->left && part->left < part->right && part->right <= b->width && 0 <= part->top &&
          part->top < part->bottom && part->bottom <= b->height))
        return;
    const int32_t partWidth = part->right - part->left, partHeight = part->bottom - part->top;
    // With part inside b, equal sizes mean that it is the whole bitmap, so if target matches too
    // only the position changes.
    if (partWidth != b->width || partHeight != b->height || size->width != b->width ||
        size->height != b->height) {
        HCBITMAP next;
        if (_bitmap_create(&next, b->format, 0, 0, size->width, size->height, 0) != 1)
            return;
        // A window into b's block: it keeps b's pitch, so its rows step over the columns outside
        // the part. It owns nothing and must not be freed.
        HCBITMAP view = *b;
        view.width = partWidth;
        view.height = partHeight;
        view.pixels = PixelAt(*b, part->left, part->top);
        // Equal sizes resize as an exact copy.
        Resample(view, next);
        Replace(b, next);
    }
    b->x = static_cast<float>(target->left);
    b->y = static_cast<float>(target->top);
}

// Grows the canvas around the unscaled pixels, which end up in the middle. A target smaller in
// either direction is refused.
void _bitmap_extend_to(HCBITMAP* b, const RECT* r) {
    const std::optional<RectSize> size = SizeOf(r);
    if (!size || !HasPixels(b) || size->width < b->width || size->height < b->height)
        return;
    if (size->width != b->width || size->height != b->height) {
        // Zero fill is asked for here because only the middle is copied, and the border would
        // otherwise hold stray bytes.
        HCBITMAP next;
        if (_bitmap_create(&next, b->format, 0, 0, size->width, size->height, 1) != 1)
            return;
        // An odd surplus goes to the right and bottom: widening 5 to 8 leaves 1 column on the left
        // and 2 on the right.
        const int32_t dy = (size->height - b->height) / 2, dx = (size->width - b->width) / 2;
        const size_t rowBytes = static_cast<size_t>(b->width) * static_cast<size_t>(pixmora::BytesPerPixel(b->format, b->bits));
        for (int32_t row = 0; row < b->height; ++row)
            std::memcpy(PixelAt(next, dx, dy + row), PixelAt(*b, 0, row), rowBytes);
        Replace(b, next);
    }
    b->x = static_cast<float>(r->left);
    b->y = static_cast<float>(r->top);
}

// Scales b to inner and repeats its edge pixels outwards until outer is filled. Both rectangles
// share one coordinate system.
void _bitmap_scale_extend_to(HCBITMAP* b, const RECT* outer, const RECT* inner) {
    const std::optional<RectSize> outerSize = SizeOf(outer), innerSize = SizeOf(inner);
    // The edge replication counts bytes: only one-byte pixels are extended.
    if (!outerSize || !innerSize || !HasPixels(b) || pixmora::BytesPerPixel(b->format, b->bits) != 1)
        return;
    // With inner inside outer, the margins computed below cannot be negative, which their casts to
    // size_t rely on.
    if (!(outer->left <= inner->left && inner->right <= outer->right && outer->top <= inner->top &&
          inner->bottom <= outer->bottom))
        return;
    HCBITMAP next;
    if (_bitmap_create(&next, b->format, static_cast<float>(outer->left), static_cast<float>(outer->top),
                       outerSize->width, outerSize->height, 0) != 1)
        return;
    const int32_t left = inner->left - outer->left, top = inner->top - outer->top;
    const int32_t right = outer->right - inner->right;
    // A window into next, so the resize writes straight to the pixels' final place. Only next is
    // kept and owns the block.
    HCBITMAP view = next;
    view.width = innerSize->width;
    view.height = innerSize->height;
    view.pixels = PixelAt(next, left, top);
    Resample(*b, view);
    // The sides come first: the rows copied above and below are then already full width, which
    // fills the corners too. With outer 0..10 and inner 2..7, columns 0 and 1 take column 2, and
    // columns 7 to 9 take column 6.
    for (int32_t row = top; row < top + innerSize->height; ++row) {
        uint8_t* line = PixelAt(next, 0, row);
        std::memset(line, line[left], static_cast<size_t>(left));
        std::memset(line + left + innerSize->width, line[left + innerSize->width - 1], static_cast<size_t>(right));
    }
    for (int32_t row = 0; row < top; ++row)
        std::memcpy(PixelAt(next, 0, row), PixelAt(next, 0, top), static_cast<size_t>(next.pitch));
    for (int32_t row = top + innerSize->height; row < next.height; ++row)
        std::memcpy(PixelAt(next, 0, row), PixelAt(next, 0, top + innerSize->height - 1),
                    static_cast<size_t>(next.pitch));
    // next was created at outer's corner, so no position has to be set afterwards.
    Replace(b, next);
}

} // extern "C"
