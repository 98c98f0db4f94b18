// The outline exports: glyph outlines, geometry and the copy.
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "imaging/outline/builder_scope.h"
#include "imaging/outline/glyph_font.h"
#include "imaging/outline/glyph_reply_parser.h"
#include "imaging/outline/glyphar.h"
#include "imaging/outline/outline_geometry.h"
#include "platform/core/call_guard.h"

namespace {

// The reply is the library's own allocation: when it fails the character
// adds nothing. The builder's callbacks run outside the try, so their
// exceptions pass on.
void AppendGlyph(GlyphFont* font, uint32_t character, CGOutline& builder) {
    // The font is null here when the default font is missing or xCGOutline_Font was given none;
    // neither case adds anything.
    if (font == nullptr || builder.buffer == nullptr) return;
    std::vector<uint8_t> reply;
    try {
        reply = font->Reply(character);
    } catch (const std::bad_alloc&) {
        return;
    }
    glyphar::ParseGlyphReply(reply, builder);
}

}  // namespace

extern "C" {

GlyphFont* _glyph_font_open(const char* fontFile, int32_t pixelsPerEm) {
    return core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>(static_cast<GlyphFont*>(nullptr), [&] {
        // Ownership passes to the caller, who gives it back through _glyph_font_close.
        return GlyphFont::Open(fontFile, pixelsPerEm).release();
    });
}

// Deleting null does nothing, so a null font may be closed.
void _glyph_font_close(GlyphFont* font) { delete font; }

void* _query_text_outline(GlyphFont* font, uint32_t character, OutlineAllocFn alloc, OutlineFreeFn release) {
    if (alloc == nullptr || release == nullptr) return nullptr;
    return core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>(static_cast<void*>(nullptr), [&] {
        // Default may itself give null; AppendGlyph then adds no contours.
        GlyphFont* source = font != nullptr ? font : GlyphFont::Default();
        glyphar::BuilderScope scope(alloc, release);
        AppendGlyph(source, character, scope.Builder());
        return scope.Builder().Finish();
    });
}

void xCGOutline_Font(GlyphFont* font, uint32_t character, CGOutline* builder) {
    if (builder == nullptr) return;
    // Unlike _query_text_outline, this does not fall back to the default font. The contours go
    // into the caller's builder, which is not finished here, so further shapes can follow.
    core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>([&] { AppendGlyph(font, character, *builder); });
}

void _OutlinesTrans(const OutlineMatrix* matrix, void* outline) {
    if (matrix != nullptr) glyphar::TransformOutline(*matrix, outline);
}

void _OutlinesMove(void* outline, float dx, float dy) { glyphar::MoveOutline(outline, dx, dy); }

// Control points count, so the box can be larger than the curves.
OutlineBox _OutlinesBound(const void* outline) { return glyphar::ControlBox(glyphar::OutlineReader(outline)); }

// Reads the header's box without walking the records, so it is as current as the last store.
OutlineBox _quickOutlinesBound(const void* outline) { return glyphar::StoredBox(outline); }

// Follows the curves themselves, at the cost of a full walk and 17 evaluations per curve.
OutlineBox _detailOutlinesBound(const void* outline) { return glyphar::SampledBox(outline); }

OutlineBox _OutlinesBoundStandard(const OutlineMatrix* matrix) {
    if (matrix == nullptr) return {0, 0, 0, 0};
    return glyphar::StandardBox(*matrix);
}

void* _DuplateOutline(const void* outline, OutlineAllocFn alloc) {
    if (alloc == nullptr) return nullptr;
    // The guard covers alloc too: its std::bad_alloc gives null, while its other exceptions reach
    // the caller.
    return core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>(static_cast<void*>(nullptr), [&] {
        return glyphar::DuplicateOutline(outline, alloc);
    });
}

}  // extern "C"
