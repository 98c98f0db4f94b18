/*
 * Walks the block structure of a GIF held in memory without decoding any pixels. The screen reader
 * finds where the first block starts; from there the walkers classify the block at an offset,
 * measure it and step on by its length, until the trailer or a block that is unknown or cut short.
 * The frame cutter uses the same walk to build a one-frame GIF from each image. A measured length
 * also proves that the block lies within the data, which later reads rely on.
 */
#include "platform/core/gif_blocks.h"

#include "platform/core/byte_reader.h"

namespace core {

namespace {

// The 6 signature bytes and the 7 bytes of the screen descriptor.
constexpr size_t kHeaderAndScreen = 13;

// Colour table bytes announced by a packed byte whose bit 7 is the table flag.
size_t ColourTableBytes(uint8_t packed) {
    // The low three bits give the number of entries, 3 bytes each: 0x80 means 2 entries or 6
    // bytes, 0x87 means 256 entries or 768 bytes.
    return (packed & 0x80) ? 3 * (size_t(2) << (packed & 7)) : 0;
}

// Length of the sub-block chain at `offset`, its final zero size included.
std::optional<size_t> ChainLength(std::span<const uint8_t> data, size_t offset) {
    ByteReader reader(data);
    if (!reader.Seek(offset)) return std::nullopt;
    while (true) {
        uint8_t size = 0;
        if (!reader.ReadU8(size)) return std::nullopt;
        // The position is already past the zero byte, so the chain 02 AA BB 00 measures 4.
        if (size == 0) return reader.Position() - offset;
        if (!reader.Skip(size)) return std::nullopt;
    }
}

// A fixed head of `head` bytes followed by a sub-block chain.
std::optional<size_t> HeadAndChain(std::span<const uint8_t> data, size_t offset, size_t head) {
    if (offset + head > data.size()) return std::nullopt;
    const auto chain = ChainLength(data, offset + head);
    if (!chain) return std::nullopt;
    return head + *chain;
}

// Low byte first: 2C 01 gives 300. There is no bounds check, so the caller must have measured the
// block before.
uint16_t LoadU16(std::span<const uint8_t> data, size_t offset) {
    return uint16_t(data[offset] | data[offset + 1] << 8);
}

}  // namespace

bool IsGifSignature(std::span<const uint8_t> data) {
    if (data.size() < 6) return false;
    const uint8_t* d = data.data();
    return d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8' && (d[4] == '7' || d[4] == '9') &&
           d[5] == 'a';
}

std::optional<GifScreen> ReadGifScreen(std::span<const uint8_t> data) {
    if (!IsGifSignature(data)) return std::nullopt;
    ByteReader reader(data);
    GifScreen screen;
    uint8_t packed = 0;
    if (!reader.Seek(6) || !reader.ReadU16(screen.width) || !reader.ReadU16(screen.height) ||
        !reader.ReadU8(packed))
        return std::nullopt;
    screen.colourTableSize = ColourTableBytes(packed);
    screen.firstBlock = kHeaderAndScreen + screen.colourTableSize;
    // The packed byte is not the last one of the descriptor; this check covers the two bytes after
    // it as well as the colour table.
    if (screen.firstBlock > data.size()) return std::nullopt;
    return screen;
}

GifBlockKind GifBlockAt(std::span<const uint8_t> data, size_t offset) {
    if (offset >= data.size()) return GifBlockKind::Unknown;
    switch (data[offset]) {
        case 0x2C:
            return GifBlockKind::Image;
        case 0x3B:
            return GifBlockKind::Trailer;
        case 0x21:
            break;
        default:
            return GifBlockKind::Unknown;
    }
    // 0x21 only introduces an extension; the label in the next byte tells which one, so data that
    // ends here stays unknown.
    if (offset + 1 >= data.size()) return GifBlockKind::Unknown;
    switch (data[offset + 1]) {
        case 0x01:
            return GifBlockKind::PlainText;
        case 0xF9:
            return GifBlockKind::GraphicControl;
        case 0xFE:
            return GifBlockKind::Comment;
        case 0xFF:
            return GifBlockKind::Application;
        default:
            return GifBlockKind::Unknown;
    }
}

std::optional<size_t> GifBlockLength(std::span<const uint8_t> data, size_t offset) {
    switch (GifBlockAt(data, offset)) {
        case GifBlockKind::Application:
            // Introducer, label, a size byte and the 11 bytes it announces; the application's data
            // follows as a chain.
            return HeadAndChain(data, offset, 14);
        case GifBlockKind::Comment:
            return HeadAndChain(data, offset, 2);
        case GifBlockKind::GraphicControl:
            // This block has a fixed layout: introducer, label, size byte, four data bytes and the
            // closing zero.
            if (offset + 8 > data.size()) return std::nullopt;
            return 8;
        case GifBlockKind::PlainText:
            return HeadAndChain(data, offset, 15);
        case GifBlockKind::Image: {
            // Descriptor (10 bytes), local table, LZW code size (1 byte), chain.
            if (offset + 10 > data.size()) return std::nullopt;
            // The packed byte at 9 tells whether a local table follows. Without one the head is 11
            // bytes, and with four entries it is 11 + 12 = 23.
            return HeadAndChain(data, offset, 11 + ColourTableBytes(data[offset + 9]));
        }
        case GifBlockKind::Trailer:
            return 1;
        case GifBlockKind::Unknown:
            return std::nullopt;
    }
    return std::nullopt;
}

int CountGifGraphicBlocks(std::span<const uint8_t> data, size_t offset) {
    int count = 0;
    while (true) {
        const GifBlockKind kind = GifBlockAt(data, offset);
        if (kind == GifBlockKind::Trailer) return count;
        const auto length = GifBlockLength(data, offset);
        // Damaged or cut-off data ends the walk, and the blocks counted up to there stand.
        if (!length) return count;
        if (kind == GifBlockKind::Image || kind == GifBlockKind::PlainText) ++count;
        offset += *length;
    }
}

std::vector<GifFrameCut> CutGifFrames(std::span<const uint8_t> data) {
    std::vector<GifFrameCut> frames;
    const auto screen = ReadGifScreen(data);
    if (!screen) return frames;
    size_t offset = screen->firstBlock;
    // Where the current frame's bytes begin, and what its control said.
    std::optional<size_t> frameStart;
    std::optional<uint16_t> delay;
    uint8_t disposal = 0;
    while (true) {
        const GifBlockKind kind = GifBlockAt(data, offset);
        if (kind == GifBlockKind::Trailer) break;
        const auto length = GifBlockLength(data, offset);
        if (!length) break;
        switch (kind) {
            case GifBlockKind::GraphicControl:
                // A control applies to the next graphic block, so the frame starts here. A second
                // control before an image takes over, and the first one's bytes are left out.
                frameStart = offset;
                delay = LoadU16(data, offset + 4);
                // The disposal method sits in bits 2 to 4 of the packed byte: 0x09 gives 2.
                disposal = uint8_t((data[offset + 3] >> 2) & 7);
                break;
            case GifBlockKind::Image: {
                const size_t start = frameStart.value_or(offset);
                GifFrameCut frame;
                frame.left = LoadU16(data, offset + 1);
                frame.top = LoadU16(data, offset + 3);
                frame.width = LoadU16(data, offset + 5);
                frame.height = LoadU16(data, offset + 7);
                frame.delay = delay;
                frame.disposal = disposal;
                // Each frame gets the signature, screen descriptor and global colour table, so
                // that it can be decoded by itself.
                const auto head = data.subspan(0, screen->firstBlock);
                frame.data.assign(head.begin(), head.end());
                // The body runs from the control to the end of the image: a control at 781 and an
                // image at 789 of 100 bytes give 789 + 100 - 781 = 108 bytes.
                const auto body = data.subspan(start, offset + *length - start);
                frame.data.insert(frame.data.end(), body.begin(), body.end());
                frame.data.push_back(0x3B);
                frames.push_back(std::move(frame));
                [[fallthrough]];
            }
            case GifBlockKind::PlainText:
                // A graphic block uses up its control. Plain text makes no frame of its own, but
                // it must still clear these values, or the next image would inherit them.
                frameStart.reset();
                delay.reset();
                disposal = 0;
                break;
            default:
                // Application and comment extensions before a control stay
                // out of the frame; after one they belong to it.
                break;
        }
        offset += *length;
    }
    return frames;
}

}  // namespace core
