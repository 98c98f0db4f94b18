// The outline library, libGlyphar.so: glyph outlines from FreeType fonts,
// outline geometry, stroking, and rasterising into coverage masks. Plain
// functions under their undecorated names. Failure is a null, 0 or empty
// result with every out-record untouched; nothing is logged or printed.
//
// Exceptions: an exception thrown by one of the caller's allocation or
// release functions passes on to the caller, after every buffer the call
// held has been released. The library's own allocation failures (and a
// callback's std::bad_alloc, which cannot be told apart) give the failure
// value.
//
// Every stream an export returns comes from the caller's allocation
// function; the caller releases it with its own release function.
#pragma once

#include <cstdint>

#include "imaging/bitmap/pixmora.h"
#include "imaging/outline/cg_outline.h"
#include "imaging/outline/outline_stream.h"
#include "platform/core/export.h"

// m11, m12, m21, m22, dx, dy: (x, y) becomes (m11 x + m21 y + dx, m12 x + m22 y + dy).
struct OutlineMatrix {
    float m11;
    float m12;
    float m21;
    float m22;
    float dx;
    float dy;
};

// A FreeType face at a pixel size; it serialises its own use, so one font
// may serve several threads.
struct GlyphFont;

extern "C" {

// Opens face 0 of a font file at `pixelsPerEm` (1..4096); null on failure.
CORVANE_EXPORT GlyphFont* _glyph_font_open(const char* fontFile, int32_t pixelsPerEm);
CORVANE_EXPORT void _glyph_font_close(GlyphFont* font);

// The outline of one character (the low 16 bits, as a UTF-16 unit), its
// origin on the base line, y downwards. A null font means the default font,
// DejaVu Sans at 16 pixels per em. Null for a character without contours.
CORVANE_EXPORT void* _query_text_outline(GlyphFont* font, uint32_t character, OutlineAllocFn alloc,
                                         OutlineFreeFn release);
// Appends the character's contours to `builder`, offset by its origin; a
// null font, or a builder without a buffer, appends nothing.
CORVANE_EXPORT void xCGOutline_Font(GlyphFont* font, uint32_t character, CGOutline* builder);

// Reads stop at the header's total length when it is set, else at the first
// tag that is no record.
CORVANE_EXPORT void _OutlinesTrans(const OutlineMatrix* matrix, void* outline);
CORVANE_EXPORT void _OutlinesMove(void* outline, float dx, float dy);
CORVANE_EXPORT OutlineBox _OutlinesBound(const void* outline);
CORVANE_EXPORT OutlineBox _quickOutlinesBound(const void* outline);
CORVANE_EXPORT OutlineBox _detailOutlinesBound(const void* outline);
CORVANE_EXPORT OutlineBox _OutlinesBoundStandard(const OutlineMatrix* matrix);
// Null for a stream whose length field is 0 (one still being built).
CORVANE_EXPORT void* _DuplateOutline(const void* outline, OutlineAllocFn alloc);

// Strokes give sets of overlapping closed pieces that all turn one way, to
// be filled by the non-zero winding rule; null when nothing is emitted or a
// point is not finite. Round joins and caps are four-quadratic half circles,
// exact only when sideFactor is 1.
CORVANE_EXPORT void* _border(const void* outline, float halfWidth, float sideFactor, OutlineAllocFn alloc,
                             OutlineFreeFn release);
CORVANE_EXPORT void* _lineborder(const void* outline, float halfWidth, float sideFactor, int32_t roundCaps,
                                 OutlineAllocFn alloc, OutlineFreeFn release);
CORVANE_EXPORT void* _edge(const void* outline, float vx, float vy, OutlineAllocFn alloc, OutlineFreeFn release);

// A new ALPH mask (255 = fully covered) from the bitmap library's heap: 1,
// or 0 with `out` untouched. Limits: at most 32,767 points and contours in
// the engine's outline, a box at most 16,384 pixels wide and tall, finite
// points only. Rule 0 (even-odd) for _raster_nor, rule 1 (non-zero winding)
// for _raster_nzw.
CORVANE_EXPORT int32_t _raster_nor(const void* outline, HCBITMAP* out);
CORVANE_EXPORT int32_t _raster_nzw(const void* outline, HCBITMAP* out);

}  // extern "C"
