/*
 * Reads Windows bitmap files into top-down B, G, R, A pixels and writes 32-bit ones. Decoding
 * parses the header, refuses depths and compressions that do not go together, creates the image,
 * loads the palette and then runs either the row decoder or the run-length decoder, both of which
 * rely on those checks. A read past the file's end or an index beyond the palette gives up the
 * whole image. Encoding shares only the constants and builds the file in a string.
 */
#include "imaging/bitmap/bmp_codec.h"

#include <bit>
#include <cstring>
#include <vector>

#include "platform/core/byte_reader.h"

namespace pixmora {
namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3, kBiAlphaBitFields = 6;

struct BmpHeader {
    // Both sizes are 64-bit so that the lowest int32 height can still be negated.
    int64_t width = 0;
    int64_t height = 0; // positive: bottom row first
    uint16_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t coloursUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // R, G, B, A
    size_t paletteOffset = 0;
    size_t paletteEntrySize = 4;
    size_t pixelOffset = 0;
};

// One channel of a bit-field pixel, scaled to 0..255.
struct BitField {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit BitField(uint32_t m) : mask(m) {
        // A missing channel stops here: a zero mask has 32 trailing zeros, too many to shift by,
        // and its max of 0 would be a divisor.
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        // The largest value the channel can hold: mask 0x7C00 gives shift 10 and max 31.
        max = mask >> shift;
    }
    uint8_t Of(uint32_t pixel) const {
        if (mask == 0)
            return 0;
        // The product needs 64 bits, since a mask may span up to 32. The division truncates: 16 of
        // 31 becomes 131, and 31 becomes 255.
        return static_cast<uint8_t>(uint64_t{(pixel & mask) >> shift} * 255u / max);
    }
};

// The fields are read in file order through one cursor, so each skip must match the bytes it
// passes over; the first 8 are the file size and two reserved words.
bool ReadBmpHeader(core::ByteReader& in, BmpHeader& h) {
    uint8_t b, m;
    uint32_t pixelOffset, headerSize;
    if (!in.ReadU8(b) || !in.ReadU8(m) || b != 'B' || m != 'M' || !in.Skip(8) || !in.ReadU32(pixelOffset) ||
        !in.ReadU32(headerSize))
        return false;
    h.pixelOffset = pixelOffset;
    // The oldest header has unsigned 16-bit sizes, so its rows run bottom-up, and it has no
    // compression or masks, for which the defaults stand.
    if (headerSize == 12) {
        uint16_t w, hh, planes;
        if (!in.ReadU16(w) || !in.ReadU16(hh) || !in.ReadU16(planes) || !in.ReadU16(h.bitCount))
            return false;
        h.width = w, h.height = hh, h.paletteEntrySize = 3;
        h.paletteOffset = 14 + 12;
        return true;
    }
    // A header below 40 bytes could not hold the fields read next.
    if (headerSize < 40 || headerSize > 1024)
        return false;
    int32_t w, hh;
    uint16_t planes;
    if (!in.ReadI32(w) || !in.ReadI32(hh) || !in.ReadU16(planes) || !in.ReadU16(h.bitCount) ||
        !in.ReadU32(h.compression) || !in.Skip(12) || !in.ReadU32(h.coloursUsed) || !in.Skip(4))
        return false;
    h.width = w, h.height = hh;
    size_t maskCount = 0;
    // The masks start at file offset 54 either way, inside a longer header or right behind a
    // 40-byte one, so one loop reads both.
    if (headerSize >= 52)
        maskCount = headerSize >= 56 ? 4 : 3;
    else if (h.compression == kBiBitFields || h.compression == kBiAlphaBitFields)
        maskCount = h.compression == kBiAlphaBitFields ? 4 : 3; // they follow the 40-byte header
    for (size_t i = 0; i < maskCount; ++i)
        if (!in.ReadU32(h.masks[i]))
            return false;
    // Masks behind the header push the palette back: 14 + 40 + 12 = 66 with three of them. From 52
    // bytes on, the header size already includes them.
    h.paletteOffset = 14 + headerSize + (headerSize < 52 ? maskCount * 4 : 0);
    return true;
}

struct BmpPalette {
    std::vector<uint32_t> colours; // B, G, R, 255 as a little-endian value
};

// Depths above 8 store colours directly, so their palette stays empty and that counts as success.
bool ReadPalette(std::span<const uint8_t> file, const BmpHeader& h, BmpPalette& palette) {
    if (h.bitCount > 8)
        return true;
    const size_t full = size_t{1} << h.bitCount;
    // Zero stands for a full palette, and a larger count is cut to what the depth can address: 300
    // at 8 bits becomes 256. A smaller one is kept, so higher indices fail later in PutBmpIndex.
    const size_t count = h.coloursUsed == 0 || h.coloursUsed > full ? full : h.coloursUsed;
    core::ByteReader in(file);
    if (!in.Seek(h.paletteOffset))
        return false;
    palette.colours.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t bgr[3];
        // The fourth byte of a long entry is passed over, as palette colours are made opaque.
        if (!in.ReadBytes(bgr, 3) || (h.paletteEntrySize == 4 && !in.Skip(1)))
            return false;
        palette.colours[i] = uint32_t{bgr[0]} | uint32_t{bgr[1]} << 8 | uint32_t{bgr[2]} << 16 | 0xFF000000u;
    }
    return true;
}

bool PutBmpIndex(FileImage& image, const BmpPalette& palette, int64_t x, int64_t y, uint32_t index) {
    if (index >= palette.colours.size())
        return false; // an index beyond the palette marks a corrupt file
    std::memcpy(image.bgra.data() + (y * image.info.width + x) * 4, &palette.colours[index], 4);
    return true;
}

// Uncompressed rows of any depth; `row` counts file rows.
bool DecodeBmpRows(std::span<const uint8_t> file, const BmpHeader& h, const BmpPalette& palette, FileImage& image,
                bool topDown) {
    const int64_t w = image.info.width, rows = image.info.height;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which makes 16
    // bytes instead of 15.
    const int64_t stride = (w * h.bitCount + 31) / 32 * 4;
    const BitField red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    const bool bitFields = h.compression == kBiBitFields || h.compression == kBiAlphaBitFields;
    // Without masks of its own, a 16-bit file holds five bits for each colour.
    const BitField r555(0x7C00), g555(0x03E0), b555(0x001F);
    core::ByteReader in(file);
    for (int64_t row = 0; row < rows; ++row) {
        std::span<const uint8_t> line;
        // Each row is sought by its own offset and read with its full stride, so the indexing of
        // line below stays within the span.
        if (!in.Seek(h.pixelOffset + static_cast<size_t>(row * stride)) || !in.ReadSpan(static_cast<size_t>(stride), line))
            return false;
        const int64_t y = topDown ? row : rows - 1 - row;
        uint8_t* out = image.bgra.data() + y * w * 4;
        for (int64_t x = 0; x < w; ++x) {
            switch (h.bitCount) {
            case 1:
            case 4:
            case 8: {
                const int64_t bit = x * h.bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 is bit 12: byte 1,
                // shift 8 - 4 - 4 = 0, the low half.
                const uint32_t index = (line[bit / 8] >> (8 - h.bitCount - bit % 8)) & ((1u << h.bitCount) - 1);
                if (!PutBmpIndex(image, palette, x, y, index))
                    return false;
                break;
            }
            case 16: {
                const uint32_t p = line[2 * x] | uint32_t{line[2 * x + 1]} << 8;
                const BitField& r = bitFields ? red : r555;
                const BitField& g = bitFields ? green : g555;
                const BitField& b = bitFields ? blue : b555;
                out[4 * x] = b.Of(p), out[4 * x + 1] = g.Of(p), out[4 * x + 2] = r.Of(p);
                out[4 * x + 3] = bitFields && alpha.mask != 0 ? alpha.Of(p) : 255;
                break;
            }
            case 24:
                out[4 * x] = line[3 * x], out[4 * x + 1] = line[3 * x + 1], out[4 * x + 2] = line[3 * x + 2];
                out[4 * x + 3] = 255;
                break;
            case 32: {
                // Plain 32-bit pixels already have the output's byte order, and their fourth byte
                // is kept as alpha.
                if (!bitFields) {
                    std::memcpy(out + 4 * x, &line[4 * x], 4);
                    break;
                }
                const uint32_t p = line[4 * x] | uint32_t{line[4 * x + 1]} << 8 | uint32_t{line[4 * x + 2]} << 16 |
                                   uint32_t{line[4 * x + 3]} << 24;
                out[4 * x] = blue.Of(p), out[4 * x + 1] = green.Of(p), out[4 * x + 2] = red.Of(p);
                out[4 * x + 3] = alpha.mask != 0 ? alpha.Of(p) : 255;
                break;
            }
            default:
                return false;
            }
        }
    }
    return true;
}

// RLE8 and RLE4, bottom row first, up to the end-of-bitmap code (data that
// ends before it is corrupt). Pixels the codes skip keep palette entry 0.
bool DecodeBmpRle(std::span<const uint8_t> file, const BmpHeader& h, const BmpPalette& palette, FileImage& image) {
    const int64_t w = image.info.width, rows = image.info.height;
    const bool four = h.compression == kBiRle4;
    // Painting everything first covers the pixels that the codes skip.
    for (int64_t y = 0; y < rows; ++y)
        for (int64_t x = 0; x < w; ++x)
            if (!PutBmpIndex(image, palette, x, y, 0))
                return false;
    core::ByteReader in(file);
    if (!in.Seek(h.pixelOffset))
        return false;
    int64_t x = 0, row = 0;
    // Encoders pad runs past the row's end: what falls outside the image is dropped.
    const auto put = [&](uint32_t index) {
        // x advances for a dropped pixel too, so the codes that follow keep their column.
        const int64_t column = x++;
        // A pixel outside the image counts as success; only a bad index inside it stops the
        // decoding. Rows count from the bottom and are flipped here.
        return column >= w || row >= rows || PutBmpIndex(image, palette, column, rows - 1 - row, index);
    };
    // Each turn consumes at least two bytes, so the loop ends with the end code or with the data.
    for (;;) {
        uint8_t count, value;
        if (!in.ReadU8(count) || !in.ReadU8(value))
            return false;
        if (count > 0) {
            // A four-bit run alternates the two halves of its byte: count 5 with 0x12 gives 1, 2,
            // 1, 2, 1.
            for (int i = 0; i < count; ++i)
                if (!put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value))
                    return false;
            continue;
        }
        if (value == 0) { // end of line
            x = 0, ++row;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // delta
            uint8_t dx, dy;
            if (!in.ReadU8(dx) || !in.ReadU8(dy))
                return false;
            // Both steps are unsigned, so a delta moves only right and towards the top of the
            // picture.
            x += dx, row += dy;
        } else { // absolute run of `value` indices, padded to 16 bits
            // Five four-bit indices take 3 bytes, an odd number, so one padding byte is skipped
            // after them.
            const size_t bytes = four ? (value + 1u) / 2 : value;
            std::span<const uint8_t> run;
            if (!in.ReadSpan(bytes, run) || (bytes % 2 == 1 && !in.Skip(1)))
                return false;
            for (int i = 0; i < value; ++i)
                if (!put(four ? (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 15) : run[i]))
                    return false;
        }
    }
}

// Written byte by byte, low byte first, so the result does not depend on the machine's byte order.
void AppendBmpU16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void AppendBmpU32(std::string& out, uint32_t v) {
    AppendBmpU16(out, v & 0xFFFF);
    AppendBmpU16(out, v >> 16);
}

} // namespace

std::optional<FileImage> DecodeBmp(std::span<const uint8_t> file) {
    core::ByteReader in(file);
    BmpHeader h;
    if (!ReadBmpHeader(in, h))
        return std::nullopt;
    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    const bool topDown = h.height < 0;
    const int64_t height = topDown ? -h.height : h.height;
    const bool depthFits = (h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 ||
                            h.bitCount == 24 || h.bitCount == 32);
    const bool compressionFits =
        h.compression == kBiRgb || (h.compression == kBiRle8 && h.bitCount == 8) ||
        (h.compression == kBiRle4 && h.bitCount == 4) ||
        ((h.compression == kBiBitFields || h.compression == kBiAlphaBitFields) &&
         (h.bitCount == 16 || h.bitCount == 32));
    // The run-length decoder always flips its rows, so it is not given a top-down file.
    if (!depthFits || !compressionFits || (rle && topDown))
        return std::nullopt;
    // Only 32-bit files can carry alpha here: plain ones in the fourth byte, bit-field ones only
    // with an alpha mask.
    const bool hasAlpha = h.bitCount == 32 && (h.compression == kBiRgb || h.masks[3] != 0);
    std::optional<FileImage> image = BlankFileImage(ImageFileKind::Bmp, h.width, height, hasAlpha);
    BmpPalette palette;
    if (!image || !ReadPalette(file, h, palette))
        return std::nullopt;
    const bool decoded = rle ? DecodeBmpRle(file, h, palette, *image) : DecodeBmpRows(file, h, palette, *image, topDown);
    if (!decoded)
        return std::nullopt;
    return image;
}

// The input is top row first with no gap between rows. The sizes must be positive, and 54 + width
// * height * 4 must fit 32 bits, as the file's size field does.
std::string EncodeBmp32(const uint8_t* bgra, int32_t width, int32_t height) {
    const uint32_t rowBytes = static_cast<uint32_t>(width) * 4;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
    std::string out;
    // 54 is the 14-byte file header plus the 40-byte info header, so a 2 x 2 image makes 70 bytes.
    out.reserve(54 + pixelBytes);
    out += "BM";
    AppendBmpU32(out, 54 + pixelBytes);
    AppendBmpU32(out, 0);
    AppendBmpU32(out, 54);
    AppendBmpU32(out, 40);
    AppendBmpU32(out, static_cast<uint32_t>(width));
    AppendBmpU32(out, static_cast<uint32_t>(height)); // positive: bottom row first
    AppendBmpU16(out, 1);
    AppendBmpU16(out, 32);
    AppendBmpU32(out, kBiRgb);
    AppendBmpU32(out, pixelBytes);
    AppendBmpU32(out, 2835); // 72 dpi
    AppendBmpU32(out, 2835);
    AppendBmpU32(out, 0);
    AppendBmpU32(out, 0);
    // Rows go out last to first to match the positive height. Four-byte pixels already fill whole
    // 32-bit units, so no padding is needed.
    for (int32_t y = height - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(bgra) + static_cast<size_t>(y) * rowBytes, rowBytes);
    return out;
}

} // namespace pixmora
