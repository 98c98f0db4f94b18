// Arbitrary bytes as outline data. An even first byte feeds the rest to the
// glyph reply parser; an odd one takes the rest as an outline stream whose
// length field is set to its size, and runs every reader over it: the
// bounds, a move and a transform of a copy, the duplicate, the three
// strokers and both rasterisers. Nothing may read past the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/outline/cg_outline.h"
#include "imaging/outline/glyph_reply_parser.h"
#include "imaging/outline/glyphar.h"

namespace {

void* Allocate(uint32_t size) { return std::malloc(size); }
void Release(void* block) { std::free(block); }

void Check(bool condition) {
    if (!condition) std::abort();
}

// A returned stream must be whole: its length covers a header and an end tag.
void Take(void* stream) {
    if (stream == nullptr) return;
    uint32_t length;
    std::memcpy(&length, static_cast<uint8_t*>(stream) + 4, 4);
    Check(length >= 36 && length % 4 == 0);
    uint32_t end;
    std::memcpy(&end, static_cast<uint8_t*>(stream) + length - 4, 4);
    Check(end == OUTLINE_END);
    Release(stream);
}

void TakeMask(int32_t done, HCBITMAP& mask) {
    if (done == 0) return;
    Check(mask.width >= 1 && mask.height >= 1 && mask.pitch % 64 == 0 && mask.format == ALPH);
    _bitmap_free(mask.pixels);
}

void ParseReply(const uint8_t* data, size_t size) {
    CGOutline builder;
    builder.Init(Allocate, Release);
    glyphar::ParseGlyphReply({data, size}, builder);
    Take(builder.Finish());
}

void ReadStream(const uint8_t* data, size_t size) {
    if (size < 8) return;
    // Exactly the input's bytes, so a read past them is caught.
    std::vector<uint8_t> stream(data, data + size);
    const uint32_t length = static_cast<uint32_t>(size);
    std::memcpy(stream.data() + 4, &length, 4);
    const void* outline = stream.data();

    _OutlinesBound(outline);
    _quickOutlinesBound(outline);
    _detailOutlinesBound(outline);
    std::vector<uint8_t> copy = stream;
    _OutlinesMove(copy.data(), 1.5f, -2);
    const OutlineMatrix shear{1, 0.25f, -0.5f, 2, 3, 4};
    _OutlinesTrans(&shear, copy.data());
    void* duplicate = _DuplateOutline(outline, Allocate);
    Check(duplicate != nullptr && std::memcmp(duplicate, outline, size) == 0);
    Release(duplicate);

    Take(_border(outline, 1.5f, 1, Allocate, Release));
    Take(_lineborder(outline, 1, 1, 1, Allocate, Release));
    Take(_lineborder(outline, 2, -1, 0, Allocate, Release));
    Take(_edge(outline, 3, 2, Allocate, Release));

    HCBITMAP mask{};
    TakeMask(_raster_nor(outline, &mask), mask);
    TakeMask(_raster_nzw(outline, &mask), mask);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        ParseReply(data + 1, size - 1);
    } else {
        ReadStream(data + 1, size - 1);
    }
    return 0;
}
