// A font face at a pixel size, the glyph source of xCGOutline_Font: its own
// FreeType library and face, used under its own lock, so any thread may ask.
// It hands out a character's outline as a native glyph reply (see
// glyph_reply_writer.h) and never logs.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

struct GlyphFont {
public:
    static constexpr int32_t kMaxPixelsPerEm = 4096;

    // Null when the file cannot be opened as a scalable font, or the size
    // is outside 1..kMaxPixelsPerEm.
    static std::unique_ptr<GlyphFont> Open(const char* fontFile, int32_t pixelsPerEm);
    // DejaVu Sans at 16 pixels per em, made on first use; null when the
    // font file is missing.
    static GlyphFont* Default();

    ~GlyphFont();
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    // The unhinted outline of the character (the low 16 bits), empty when
    // the face has no contours for it.
    std::vector<uint8_t> Reply(uint32_t character);

private:
    GlyphFont(FT_Library library, FT_Face face) : library_(library), face_(face) {}

    FT_Library library_;
    FT_Face face_;
    std::mutex lock_;
};
