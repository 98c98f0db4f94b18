// The outline library's rasteriser and stroker against FreeType's own, on a
// 20-character line of DejaVu Sans at 64 pixels per em. Baselines: FreeType's
// FT_Outline_Render of the same glyph outlines, joined into one outline, into
// a buffer of the mask's size; and FreeType's stroker (round joins) plus that
// render.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include "imaging/outline/glyphar.h"

namespace {

constexpr char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPixelsPerEm = 64;
constexpr char kText[] = "Quick brown fox: 42!";
constexpr float kHalfWidth = 1.5f;

// The outline builder and the border call take their memory through this pair, so a stream they
// hand back is freed with Release.
void* Allocate(uint32_t size) { return std::malloc(size); }
void Release(void* block) { std::free(block); }

// The line both ways: as an outline stream placed glyph by glyph with
// xCGOutline_Font, and as one FreeType outline of the same glyphs, both
// shifted so that the stream's box starts at the FreeType buffer's origin.
class TextLine {
public:
    TextLine() {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, kFontFile, 0, &face_);
        FT_Set_Pixel_Sizes(face_, 0, kPixelsPerEm);
        GlyphFont* font = _glyph_font_open(kFontFile, kPixelsPerEm);
        CGOutline builder;
        builder.Init(Allocate, Release);
        std::vector<FT_Vector> points;
        std::vector<char> tags;
        std::vector<short> contours;
        FT_Pos pen = 0;
        for (const char* c = kText; *c != '\0'; ++c) {
            // The pen counts 64ths of a pixel, as FreeType does, while the builder takes pixels: a
            // pen of 2560 places the glyph at 40.0.
            builder.originX = static_cast<float>(pen) / 64;
            xCGOutline_Font(font, static_cast<unsigned char>(*c), &builder);
            // Unhinted outlines keep FreeType from moving points to the pixel grid. Each load
            // overwrites the face's single glyph slot, so the points are copied out before the
            // next character.
            FT_Load_Char(face_, static_cast<unsigned char>(*c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            const FT_Outline& glyph = face_->glyph->outline;
            // Contour ends are point indices within their glyph. In the joined outline they move
            // up by the points already gathered, so this is read before the glyph's own are added:
            // with 30 points before it, an end at 11 becomes 41.
            const short base = static_cast<short>(points.size());
            for (int i = 0; i < glyph.n_points; ++i) {
                points.push_back({glyph.points[i].x + pen, glyph.points[i].y});
                tags.push_back(glyph.tags[i]);
            }
            for (int i = 0; i < glyph.n_contours; ++i) contours.push_back(static_cast<short>(base + glyph.contours[i]));
            pen += face_->glyph->advance.x;
        }
        stream_ = builder.Finish();
        _glyph_font_close(font);

        // The new outline gets arrays of exactly these counts and has both counts set, so the
        // copies below fill it completely.
        FT_Outline_New(library_, static_cast<FT_UInt>(points.size()), static_cast<FT_Int>(contours.size()), &outline_);
        std::memcpy(outline_.points, points.data(), points.size() * sizeof(FT_Vector));
        std::memcpy(outline_.tags, tags.data(), tags.size());
        std::memcpy(outline_.contours, contours.data(), contours.size() * sizeof(short));
        FT_BBox box;
        FT_Outline_Get_CBox(&outline_, &box);
        // Clearing the low six bits rounds down to a whole pixel, also below zero; adding 63 first
        // rounds up. A box from 70 to 130 becomes 64 to 192, which is 2 pixels wide.
        left_ = box.xMin & ~63;
        bottom_ = box.yMin & ~63;
        width_ = static_cast<int>(((box.xMax + 63) & ~63) - left_) / 64;
        height_ = static_cast<int>(((box.yMax + 63) & ~63) - bottom_) / 64;
        FT_Outline_Translate(&outline_, -left_, -bottom_);
    }
    ~TextLine() {
        Release(stream_);
        FT_Outline_Done(library_, &outline_);
        // This also frees the face, which is why it has no call of its own. The outline goes first
        // because freeing it needs the library.
        FT_Done_FreeType(library_);
    }

    const void* Stream() const { return stream_; }
    FT_Library Library() const { return library_; }
    FT_Outline* Outline() { return &outline_; }

    // Renders an outline (in the line's shifted units) into a fresh buffer of
    // the line's size, grown by `margin` pixels on every side.
    void Render(FT_Outline* outline, int margin, std::vector<uint8_t>& buffer) {
        const int width = width_ + 2 * margin, height = height_ + 2 * margin;
        // The rasteriser writes only where the outline covers, so old pixels must be zeroed. A
        // vector that already has this size is cleared without a new allocation.
        buffer.assign(static_cast<size_t>(width) * height, 0);
        FT_Bitmap target{};
        target.rows = static_cast<unsigned>(height);
        target.width = static_cast<unsigned>(width);
        target.pitch = width;
        target.buffer = buffer.data();
        target.num_grays = 256;
        target.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Raster_Params params{};
        params.target = &target;
        params.source = outline;
        params.flags = FT_RASTER_FLAG_AA;
        // Moves the outline into the enlarged buffer, 128 units for a margin of 2. The shift is
        // undone after the render, so the caller's outline keeps its place.
        if (margin != 0) FT_Outline_Translate(outline, margin * 64, margin * 64);
        FT_Outline_Render(library_, outline, &params);
        if (margin != 0) FT_Outline_Translate(outline, -margin * 64, -margin * 64);
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    void* stream_ = nullptr;
    FT_Outline outline_{};
    FT_Pos left_ = 0, bottom_ = 0;
    int width_ = 0, height_ = 0;
};

// Built on the first call and shared by the benchmarks, so a lasting change to its outline would
// reach the later ones.
TextLine& Line() {
    static TextLine line;
    return line;
}

void BM_GlypharRasterLine(benchmark::State& state) {
    for (auto _ : state) {
        HCBITMAP mask;
        _raster_nzw(Line().Stream(), &mask);
        benchmark::DoNotOptimize(mask.pixels);
        _bitmap_free(mask.pixels);
    }
}
BENCHMARK(BM_GlypharRasterLine);

void BM_FreeTypeRenderLine(benchmark::State& state) {
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        Line().Render(Line().Outline(), 0, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_FreeTypeRenderLine);

void BM_GlypharBorderLine(benchmark::State& state) {
    for (auto _ : state) {
        void* border = _border(Line().Stream(), kHalfWidth, 1, Allocate, Release);
        HCBITMAP mask;
        _raster_nzw(border, &mask);
        benchmark::DoNotOptimize(mask.pixels);
        _bitmap_free(mask.pixels);
        Release(border);
    }
}
BENCHMARK(BM_GlypharBorderLine);

void BM_FreeTypeStrokerLine(benchmark::State& state) {
    FT_Stroker stroker;
    FT_Stroker_New(Line().Library(), &stroker);
    // The radius is in 64ths of a pixel: 1.5 becomes 96. The contours are parsed as closed, so the
    // cap style does not show.
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(kHalfWidth * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                   0);
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        // Parsing rewinds the stroker first, so one stroker serves every pass.
        FT_Stroker_ParseOutline(stroker, Line().Outline(), 0);
        FT_UInt points, contours;
        FT_Stroker_GetCounts(stroker, &points, &contours);
        FT_Outline stroked;
        FT_Outline_New(Line().Library(), points, static_cast<FT_Int>(contours), &stroked);
        // Export appends after the points and contours already counted. FT_Outline_New sets the
        // counts to full, so without this reset it would write past the arrays.
        stroked.n_points = 0;
        stroked.n_contours = 0;
        FT_Stroker_Export(stroker, &stroked);
        // The stroke reaches 1.5 pixels beyond the glyphs, so a margin of 2 whole pixels holds it.
        Line().Render(&stroked, 2, buffer);
        benchmark::DoNotOptimize(buffer.data());
        FT_Outline_Done(Line().Library(), &stroked);
    }
    FT_Stroker_Done(stroker);
}
BENCHMARK(BM_FreeTypeStrokerLine);

}  // namespace
