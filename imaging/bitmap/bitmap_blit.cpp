// The record layer of compositing: one blitter keyed by an operation code,
// run over the overlap of two placed 8-bit bitmaps, and its eight exports.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "imaging/bitmap/blit_placement.h"
#include "imaging/bitmap/border_fill.h"
#include "imaging/bitmap/exact_division.h"
#include "imaging/bitmap/fore_blend.h"
#include "imaging/bitmap/pixel_format.h"
#include "imaging/bitmap/pixmora.h"

namespace {

// The overlap as plain memory: the first byte in each bitmap, the two row steps, and a row length
// in bytes instead of pixels, so the rules need not know the pixel size.
struct BlitSpan {
    uint8_t* dst;
    const uint8_t* src;
    ptrdiff_t dstPitch;
    ptrdiff_t srcPitch;
    int32_t rowBytes;
    int32_t rows;
};

// Both bytes are widened to 32 bits first, so a product such as 255 * 255 = 65025 does not wrap.
// The cast back keeps only the low eight bits, so a rule must return 0..255 itself.
template <typename Rule>
void ApplyToBytes(const BlitSpan& span, Rule rule) {
    for (int32_t row = 0; row < span.rows; ++row) {
        uint8_t* d = span.dst + row * span.dstPitch;
        const uint8_t* s = span.src + row * span.srcPitch;
        for (int32_t i = 0; i < span.rowBytes; ++i)
            d[i] = static_cast<uint8_t>(rule(uint32_t{d[i]}, uint32_t{s[i]}));
    }
}

// The per-byte rule of an operation on two ALPH bitmaps; false for a code
// that has none.
bool ApplyMaskRule(uint32_t code, const BlitSpan& span) {
    using pixmora::Divide255;
    switch (code) {
    case BACK:
        // The destination keeps its value and the source fills what is left of 255: d = 204, s =
        // 100 gives 204 + 100 * 51 / 255 = 224. FORE below weighs the same two terms the other way
        // round.
        ApplyToBytes(span, [](uint32_t d, uint32_t s) { return d + Divide255(s * (255 - d)); });
        return true;
    case FORE:
        ApplyToBytes(span, [](uint32_t d, uint32_t s) { return s + Divide255(d * (255 - s)); });
        return true;
    case SUB:
        // Compared before subtracting because the operands are unsigned: 10 - 30 would wrap and be
        // stored as 236 instead of 0.
        ApplyToBytes(span, [](uint32_t d, uint32_t s) { return d > s ? d - s : 0; });
        return true;
    case ADD:
        // Saturates at 255; without the cap 200 + 100 would be stored as 44.
        ApplyToBytes(span, [](uint32_t d, uint32_t s) { return d + s < 255 ? d + s : 255; });
        return true;
    // The two codes differ only outside the overlap, which BitmapBlitOp handles after this rule
    // has run.
    case MUL:
    case MULX:
        ApplyToBytes(span, [](uint32_t d, uint32_t s) { return Divide255(d * s); });
        return true;
    case MAX:
        ApplyToBytes(span, [](uint32_t d, uint32_t s) { return std::max(d, s); });
        return true;
    default:
        return false;
    }
}

// Each check returns before the first write, so a refused call leaves dst as it was and reports
// nothing. COPY accepts any two equal formats, FORE also two IMGE bitmaps, and the remaining codes
// ALPH only.
void BitmapBlitOp(HCBITMAP* dst, const HCBITMAP* src, uint32_t code) {
    if (dst == nullptr || src == nullptr || dst->pixels == nullptr || src->pixels == nullptr)
        return;
    if (dst->bits != src->bits || dst->bits != 8)
        return;
    const std::optional<pixmora::BlitPlacement> place = pixmora::PlaceBlit(*dst, *src);
    if (!place)
        return;
    const int32_t bytesPerPixel = pixmora::BytesPerPixel(dst->format, dst->bits);
    if (bytesPerPixel < 1)
        return;
    // Offsets are formed in ptrdiff_t, so row times pitch cannot overflow int32. Columns and the
    // width are turned into bytes here: dstX = 3 with four-byte pixels starts 12 bytes into the
    // row.
    const BlitSpan span{
        dst->pixels + static_cast<ptrdiff_t>(place->dstY) * dst->pitch + ptrdiff_t{place->dstX} * bytesPerPixel,
        src->pixels + static_cast<ptrdiff_t>(place->srcY) * src->pitch + ptrdiff_t{place->srcX} * bytesPerPixel,
        dst->pitch, src->pitch, place->width * bytesPerPixel, place->height};

    if (code == COPY) {
        if (dst->format != src->format)
            return;
        // memmove stays defined when a row's source and destination share bytes, as when a bitmap
        // is copied onto itself.
        for (int32_t row = 0; row < span.rows; ++row)
            std::memmove(span.dst + row * span.dstPitch, span.src + row * span.srcPitch,
                         static_cast<size_t>(span.rowBytes));
        return;
    }
    // This blend works on whole pixels, so it takes the width in pixels and not span.rowBytes.
    // FORE on two ALPH bitmaps goes on to the byte rule below.
    if (code == FORE && dst->format == IMGE && src->format == IMGE) {
        pixmora::BlendForeRows(span.dst, dst->pitch, span.src, src->pitch, place->width, place->height);
        return;
    }
    // The last operand does the work: ApplyMaskRule runs only once both formats are known to be
    // ALPH, so the order of the three tests matters.
    if (dst->format != ALPH || src->format != ALPH || !ApplyMaskRule(code, span))
        return;
    // MULX counts everything the source does not cover as zero, so the rest of the destination is
    // cleared around the overlap.
    if (code == MULX)
        pixmora::FillOutsideRect(dst->pixels, dst->pitch, dst->height, place->dstX, place->dstY,
                                 place->dstX + place->width, place->dstY + place->height, 0);
}

} // namespace

extern "C" {

void _bitmap_copy(HCBITMAP* dst, const HCBITMAP* src) { BitmapBlitOp(dst, src, COPY); }
void _bitmap_combine_back(HCBITMAP* dst, const HCBITMAP* src) { BitmapBlitOp(dst, src, BACK); }
void _bitmap_combine_fore(HCBITMAP* dst, const HCBITMAP* src) { BitmapBlitOp(dst, src, FORE); }
void _bitmap_combine_sub(HCBITMAP* dst, const HCBITMAP* src) { BitmapBlitOp(dst, src, SUB); }
void _bitmap_combine_add(HCBITMAP* dst, const HCBITMAP* src) { BitmapBlitOp(dst, src, ADD); }
void _bitmap_multiply(HCBITMAP* dst, const HCBITMAP* src) { BitmapBlitOp(dst, src, MUL); }
void _bitmap_multiply_clamp(HCBITMAP* dst, const HCBITMAP* src) { BitmapBlitOp(dst, src, MULX); }
void _bitmap_combine_max(HCBITMAP* dst, const HCBITMAP* src) { BitmapBlitOp(dst, src, MAX); }

// Takes bare rows instead of records: nothing is placed or clipped here, so the pointers must
// already address the first pixels and the width counts pixels.
void _bitmap_bitblt_fore_image(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t width,
                               int32_t height) {
    pixmora::BlendForeRows(dst, dstPitch, src, srcPitch, width, height);
}

void _bitmap_bitblt_fore_image_no(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch,
                                  int32_t width, int32_t height) {
    pixmora::BlendForeRowsPremultiplied(dst, dstPitch, src, srcPitch, width, height);
}

} // extern "C"
