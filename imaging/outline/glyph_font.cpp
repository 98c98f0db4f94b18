/*
 * Opens a scalable font through FreeType and turns single characters into outline replies. Each
 * GlyphFont owns its own library and face, and Reply takes the lock because loading a character
 * overwrites the face's one glyph slot.
 */
#include "imaging/outline/glyph_font.h"

#include "imaging/outline/glyph_reply_writer.h"

namespace {

constexpr char kDefaultFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kDefaultPixelsPerEm = 16;

}  // namespace

std::unique_ptr<GlyphFont> GlyphFont::Open(const char* fontFile, int32_t pixelsPerEm) {
    if (fontFile == nullptr || pixelsPerEm < 1 || pixelsPerEm > kMaxPixelsPerEm) return nullptr;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile, 0, &face) != 0 || !FT_IS_SCALABLE(face) ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelsPerEm)) != 0) {
        FT_Done_FreeType(library);  // also closes the face
        return nullptr;
    }
    return std::unique_ptr<GlyphFont>(new GlyphFont(library, face));
}

GlyphFont* GlyphFont::Default() {
    // Opened once, on the first call, even when threads race; a failed open is kept too, so later
    // calls give null.
    static const std::unique_ptr<GlyphFont> font = Open(kDefaultFontFile, kDefaultPixelsPerEm);
    return font.get();
}

GlyphFont::~GlyphFont() { FT_Done_FreeType(library_); }

std::vector<uint8_t> GlyphFont::Reply(uint32_t character) {
    std::lock_guard<std::mutex> hold(lock_);
    // Only the low 16 bits choose the character: 0x10041 loads 0x0041. A failed load or a glyph
    // that is not an outline gives an empty reply.
    if (FT_Load_Char(face_, character & 0xFFFF, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return {};
    }
    return glyphar::WriteGlyphReply(face_->glyph->outline);
}
