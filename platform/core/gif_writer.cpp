/*
 * Turns pictures made of palette indices into the bytes of a GIF89a file. WriteGif checks the
 * palette, the screen and every frame before it writes anything, so the result is a whole file or
 * empty. Header, padded global table and optional loop block come first, then each frame's
 * descriptor and compressed indices. CompressIndices chooses the LZW codes, and a CodeStream
 * created for that one frame packs them into sub-blocks.
 */
#include "platform/core/gif_writer.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace core {

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t(value >> 8));
}

// Bits of the palette size as the packed bytes store it: 2^(bits + 1) entries.
int PaletteBits(size_t entries) {
    // Rounds up to a power of two: 5 entries do not fit 2 or 4 but fit 8, giving 2; 256 entries
    // give 7, the most the three-bit field holds.
    int bits = 0;
    while ((size_t(2) << bits) < entries) ++bits;
    return bits;
}

// Collects variable-width codes least significant bit first and cuts them
// into sub-blocks of at most 255 bytes.
class CodeStream {
public:
    void Put(uint32_t code, int width) {
        // Fewer than 8 bits wait between calls, so a code of up to 12 bits always fits the
        // accumulator. Codes 4, 1 and 6 at 3 bits each add up to 0x18C: byte 0x8C leaves and one
        // bit stays.
        accumulator_ |= code << bitCount_;
        bitCount_ += width;
        while (bitCount_ >= 8) {
            bytes_.push_back(uint8_t(accumulator_ & 0xFF));
            accumulator_ >>= 8;
            bitCount_ -= 8;
        }
    }
    void Finish(std::vector<uint8_t>& out) {
        if (bitCount_ > 0) bytes_.push_back(uint8_t(accumulator_ & 0xFF));
        for (size_t at = 0; at < bytes_.size(); at += 255) {
            const size_t count = std::min<size_t>(255, bytes_.size() - at);
            out.push_back(uint8_t(count));
            out.insert(out.end(), bytes_.begin() + at, bytes_.begin() + at + count);
        }
        // A zero count ends the chain; 300 bytes go out as blocks of 255 and 45 before it.
        out.push_back(0);
    }

private:
    uint32_t accumulator_ = 0;
    int bitCount_ = 0;
    std::vector<uint8_t> bytes_;
};

// GIF's variable-width LZW: clear code first, the table starts again when it
// reaches 4096 codes, end code last.
void CompressIndices(const std::vector<uint8_t>& indices, int minimumCodeSize,
                     std::vector<uint8_t>& out) {
    out.push_back(uint8_t(minimumCodeSize));
    const uint32_t clearCode = 1u << minimumCodeSize;
    const uint32_t endCode = clearCode + 1;
    CodeStream stream;
    std::unordered_map<uint32_t, uint32_t> table;  // (prefix << 8 | byte) -> code
    uint32_t nextCode = endCode + 1;
    int width = minimumCodeSize + 1;
    stream.Put(clearCode, width);
    // Needs at least one index, which FrameIsConsistent ensures by refusing empty frames and wrong
    // counts.
    uint32_t prefix = indices.front();
    // The prefix is the code of the longest string matched so far, sent only when the next index
    // breaks the match. Indices 1, 1, 1 at minimum size 2 send clear 4, then 1, then 6 for the
    // pair just added, then end 5.
    for (size_t i = 1; i < indices.size(); ++i) {
        const uint32_t key = prefix << 8 | indices[i];
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        stream.Put(prefix, width);
        const uint32_t code = nextCode++;
        table.emplace(key, code);
        // The decoder widens its codes once a new code no longer fits.
        if (code >= (1u << width) && width < 12) ++width;
        // 4095 is the largest 12-bit code. The clear code still goes out at the old width; only
        // then do table, next code and width start over.
        if (code == 4095) {
            stream.Put(clearCode, width);
            table.clear();
            nextCode = endCode + 1;
            width = minimumCodeSize + 1;
        }
        prefix = indices[i];
    }
    stream.Put(prefix, width);
    stream.Put(endCode, width);
    stream.Finish(out);
}

bool FrameIsConsistent(const GifPicture& picture, const GifFrame& frame) {
    if (frame.width == 0 || frame.height == 0) return false;
    if (uint32_t(frame.left) + frame.width > picture.width ||
        uint32_t(frame.top) + frame.height > picture.height)
        return false;
    if (frame.indices.size() != size_t(frame.width) * frame.height) return false;
    // Any negative value means no transparency; an index past the palette is refused even if the
    // frame writes no control extension.
    if (frame.transparentIndex >= int(picture.palette.size())) return false;
    for (uint8_t index : frame.indices) {
        if (index >= picture.palette.size()) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> WriteGif(const GifPicture& picture) {
    if (picture.palette.size() < 2 || picture.palette.size() > 256) return {};
    if (picture.width == 0 || picture.height == 0) return {};
    for (const GifFrame& frame : picture.frames) {
        if (!FrameIsConsistent(picture, frame)) return {};
    }
    const int bits = PaletteBits(picture.palette.size());
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutU16(out, picture.width);
    PutU16(out, picture.height);
    out.push_back(uint8_t(0x80 | bits << 4 | bits));  // global table, colour resolution, size
    out.push_back(picture.backgroundIndex);
    out.push_back(0);  // pixel aspect ratio: not given
    // The table must be as long as the size field above announces, so missing entries are filled
    // with black.
    for (size_t i = 0; i < (size_t(2) << bits); ++i) {
        const uint32_t rgb = i < picture.palette.size() ? picture.palette[i] : 0;
        out.push_back(uint8_t(rgb >> 16));
        out.push_back(uint8_t(rgb >> 8));
        out.push_back(uint8_t(rgb));
    }
    if (picture.loop) {
        const uint8_t application[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                       'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
        out.insert(out.end(), std::begin(application), std::end(application));
    }
    for (const GifFrame& frame : picture.frames) {
        if (frame.withControl) {
            out.insert(out.end(), {0x21, 0xF9, 0x04});
            const bool transparent = frame.transparentIndex >= 0;
            out.push_back(uint8_t((frame.disposal & 7) << 2 | (transparent ? 1 : 0)));
            PutU16(out, frame.delay);
            out.push_back(transparent ? uint8_t(frame.transparentIndex) : 0);
            out.push_back(0);
        }
        out.push_back(0x2C);
        PutU16(out, frame.left);
        PutU16(out, frame.top);
        PutU16(out, frame.width);
        PutU16(out, frame.height);
        out.push_back(0);  // no local table, not interlaced
        // GIF's smallest LZW code size is 2, so a two-colour palette uses 2 rather than 1.
        CompressIndices(frame.indices, std::max(2, bits + 1), out);
    }
    out.push_back(0x3B);
    return out;
}

}  // namespace core
