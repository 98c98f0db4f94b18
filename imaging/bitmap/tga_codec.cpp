/*
 * Reads TGA bytes into a B, G, R, A image and builds TGA files in a string. Decoding parses the
 * 18-byte header, rejects field values outside the supported set, then loads the colour map and
 * walks the pixels in file order, placing each by the origin bits. The header check comes before
 * the image is allocated, and the later code leans on it for its bit depths. An index outside the
 * map or a run past the last pixel ends in nullopt, not in a partial image. Both writers share one
 * header builder.
 */
#include "imaging/bitmap/tga_codec.h"

#include <cstring>
#include <vector>

#include "platform/core/byte_reader.h"

namespace pixmora {
namespace {

constexpr char kTrailerText[] = "TESSALVON TGA WRITOR";

struct TgaHeader {
    uint8_t idLength, colourMapType, imageType;
    uint16_t mapFirst, mapLength;
    uint8_t mapEntryBits;
    uint16_t width, height;
    uint8_t pixelBits, descriptor;
};

// Both origin fields land in the same variable and are dropped, since placement follows the
// descriptor bits. After a false return h may be partly filled and must not be used.
bool ReadTgaHeader(std::span<const uint8_t> file, TgaHeader& h) {
    core::ByteReader in(file);
    uint16_t origin;
    return in.ReadU8(h.idLength) && in.ReadU8(h.colourMapType) && in.ReadU8(h.imageType) &&
           in.ReadU16(h.mapFirst) && in.ReadU16(h.mapLength) && in.ReadU8(h.mapEntryBits) && in.ReadU16(origin) &&
           in.ReadU16(origin) && in.ReadU16(h.width) && in.ReadU16(h.height) && in.ReadU8(h.pixelBits) &&
           in.ReadU8(h.descriptor);
}

bool TgaPlausible(const TgaHeader& h) {
    const uint8_t base = h.imageType & 7;
    // 11 is binary 1011, so a type may hold its two low bits plus the run-length bit 8: type 10
    // gives base 2 and passes, while 4 and 18 fail.
    const bool typeFits = (base == 1 || base == 2 || base == 3) && (h.imageType & ~11) == 0;
    // Colour-mapped images must bring a map; the other types may carry one, which DecodeTga still
    // reads to reach the pixels behind it.
    const bool mapFits = h.colourMapType == 0 ? base != 1
                                              : h.colourMapType == 1 && (h.mapEntryBits == 15 || h.mapEntryBits == 16 ||
                                                                         h.mapEntryBits == 24 || h.mapEntryBits == 32);
    bool depthFits = false;
    if (base == 1)
        depthFits = h.pixelBits == 8;
    else if (base == 2)
        depthFits = h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32;
    else if (base == 3)
        depthFits = h.pixelBits == 8;
    return typeFits && mapFits && depthFits && h.width > 0 && h.height > 0 && (h.descriptor & 0xC0) == 0;
}

// One stored value (colour-map entry or pixel) of `bits` as B, G, R, A.
uint32_t TgaColourOf(const uint8_t* p, int bits, bool alphaBit) {
    uint8_t b, g, r, a = 255;
    switch (bits) {
    case 15:
    case 16: {
        const uint32_t v = p[0] | uint32_t{p[1]} << 8;
        // Five bits stretch to the whole byte range: 31 becomes 255, and 16 becomes 16 * 255 / 31
        // = 131.
        b = static_cast<uint8_t>((v & 31) * 255 / 31);
        g = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
        r = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
        // A 15-bit value, or a 16-bit one in a file declaring no attribute bits, stays opaque
        // whatever its top bit holds.
        if (bits == 16 && alphaBit)
            a = (v & 0x8000) != 0 ? 255 : 0;
        break;
    }
    case 8:
        b = g = r = p[0];
        break;
    case 24:
        b = p[0], g = p[1], r = p[2];
        break;
    default: // 32
        b = p[0], g = p[1], r = p[2], a = p[3];
        break;
    }
    return uint32_t{b} | uint32_t{g} << 8 | uint32_t{r} << 16 | uint32_t{a} << 24;
}

void AppendTgaU16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

std::string TgaHeaderBytes(uint8_t type, int32_t width, int32_t height, uint8_t bits, uint8_t descriptor) {
    // The zeroed bytes mean no id, no colour map and origin 0, 0; the fields appended after them
    // bring the header to 18 bytes. Width and height must fit 16 bits, as just the low 16 are
    // stored.
    std::string out(12, '\0');
    out[2] = static_cast<char>(type);
    AppendTgaU16(out, static_cast<uint32_t>(width) & 0xFFFF);
    AppendTgaU16(out, static_cast<uint32_t>(height) & 0xFFFF);
    out.push_back(static_cast<char>(bits));
    out.push_back(static_cast<char>(descriptor));
    return out;
}

} // namespace

bool LooksLikeTga(std::span<const uint8_t> file) {
    TgaHeader h;
    return ReadTgaHeader(file, h) && TgaPlausible(h);
}

std::optional<FileImage> DecodeTga(std::span<const uint8_t> file) {
    TgaHeader h;
    if (!ReadTgaHeader(file, h) || !TgaPlausible(h))
        return std::nullopt;
    const uint8_t base = h.imageType & 7;
    const bool rle = (h.imageType & 8) != 0;
    const int attributeBits = h.descriptor & 15;
    // 32-bit values count as having alpha even when the descriptor declares no attribute bits;
    // 16-bit ones need at least one.
    const bool hasAlpha = (h.pixelBits == 32 || (h.pixelBits == 16 && attributeBits > 0) ||
                           (base == 1 && (h.mapEntryBits == 32 || (h.mapEntryBits == 16 && attributeBits > 0))));
    std::optional<FileImage> image = BlankFileImage(ImageFileKind::Tga, h.width, h.height, hasAlpha);
    if (!image)
        return std::nullopt;
    core::ByteReader in(file);
    in.Seek(18);
    if (!in.Skip(h.idLength))
        return std::nullopt;
    std::vector<uint32_t> map;
    if (h.colourMapType == 1) {
        // Rounds up to whole bytes, so a 15-bit entry takes (15 + 7) / 8 = 2.
        const size_t entryBytes = (h.mapEntryBits + 7) / 8;
        map.resize(h.mapLength);
        for (uint32_t& colour : map) {
            uint8_t entry[4];
            if (!in.ReadBytes(entry, entryBytes))
                return std::nullopt;
            colour = TgaColourOf(entry, h.mapEntryBits, attributeBits > 0);
        }
    }
    const size_t pixelBytes = (h.pixelBits + 7) / 8;
    const int64_t w = h.width, rows = h.height, total = w * rows;
    const bool topDown = (h.descriptor & 0x20) != 0, rightToLeft = (h.descriptor & 0x10) != 0;
    // Pixels arrive in file order; n counts them.
    const auto store = [&](int64_t n, const uint8_t* p) {
        uint32_t colour;
        if (base == 1) {
            // Stored indices count from mapFirst: with mapFirst 16, index 20 picks entry 4.
            const int64_t index = int64_t{p[0]} - h.mapFirst;
            if (index < 0 || index >= static_cast<int64_t>(map.size()))
                return false; // an index beyond the colour map marks a corrupt file
            colour = map[static_cast<size_t>(index)];
        } else {
            colour = TgaColourOf(p, h.pixelBits, attributeBits > 0);
        }
        // In a 4 x 3 image, n = 1 is file row 0, column 1: stored bottom row first it lands on y =
        // 2, and stored right to left on x = 2.
        const int64_t fileRow = n / w, fileColumn = n % w;
        const int64_t y = topDown ? fileRow : rows - 1 - fileRow;
        const int64_t x = rightToLeft ? w - 1 - fileColumn : fileColumn;
        std::memcpy(image->bgra.data() + (y * w + x) * 4, &colour, 4);
        return true;
    };
    uint8_t value[4];
    for (int64_t n = 0; n < total;) {
        if (!rle) {
            if (!in.ReadBytes(value, pixelBytes) || !store(n++, value))
                return std::nullopt;
            continue;
        }
        uint8_t packet;
        if (!in.ReadU8(packet))
            return std::nullopt;
        // The low seven bits hold the count less one: 0x83 repeats one value 4 times, 0x03 is
        // followed by 4 separate values. As n runs over the whole image, a packet may cross from
        // one row into the next.
        const int64_t count = (packet & 0x7F) + 1;
        if (n + count > total)
            return std::nullopt; // a run past the end of the image
        if ((packet & 0x80) != 0) {
            if (!in.ReadBytes(value, pixelBytes))
                return std::nullopt;
            for (int64_t i = 0; i < count; ++i)
                if (!store(n++, value))
                    return std::nullopt;
        } else {
            for (int64_t i = 0; i < count; ++i)
                if (!in.ReadBytes(value, pixelBytes) || !store(n++, value))
                    return std::nullopt;
        }
    }
    return image;
}

std::string EncodeTga32(const uint8_t* bgra, int32_t width, int32_t height) {
    std::string out = TgaHeaderBytes(2, width, height, 32, 0x28);
    out.append(reinterpret_cast<const char*>(bgra), static_cast<size_t>(width) * height * 4);
    return out;
}

std::string EncodeTga8(const uint8_t* pixels, int32_t width, int32_t height) {
    std::string out = TgaHeaderBytes(3, width, height, 8, 8);
    out.append(reinterpret_cast<const char*>(pixels), static_cast<size_t>(width) * height);
    // The length leaves out the terminating zero. DecodeTga stops after the last pixel, so it does
    // not read this text.
    out.append(kTrailerText, sizeof kTrailerText - 1);
    return out;
}

} // namespace pixmora
