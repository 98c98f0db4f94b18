/*
 * Converts between GIF bytes in memory and B, G, R, A pixels. Decoding feeds giflib through a
 * callback that walks a span, goes over the records up to the first image, remembers the
 * transparent index found on the way, and then expands each index through the colour map. Failures
 * from giflib and corrupt indices end in an empty optional, and the handle is closed on each way
 * out. Encoding quantises the pixels first and moves the palette and indices into a one-frame
 * picture for the writer.
 */
#include "imaging/bitmap/gif_codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "imaging/bitmap/colour_quantiser.h"
#include "platform/core/gif_writer.h"

namespace pixmora {
namespace {

// The read cursor handed to giflib as user data; position stays at or below bytes.size(), so the
// subtraction in ReadGifBytes cannot wrap.
struct GifSource {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (count < 0)
        return 0;
    // Near the end fewer bytes than asked for are delivered, and giflib takes the short count as a
    // read error.
    const size_t n = std::min<size_t>(static_cast<size_t>(count), source->bytes.size() - source->position);
    std::memcpy(out, source->bytes.data() + source->position, n);
    source->position += n;
    return static_cast<int>(n);
}

struct GifReaderCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// The transparent index of a graphics control extension, or -1.
int TransparentIndexOf(GifFileType* gif, int code, GifByteType* block) {
    // -1 stands for no transparency and -2 for a read failure, which the caller must test before
    // using the result as an index.
    int transparent = -1;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        // block[0] holds the length of the sub-block and the data starts one byte later.
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
    }
    // Skip the extension's remaining sub-blocks.
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return -2;
    return transparent;
}

// Rows of an interlaced frame arrive in four passes.
std::vector<int> RowOrder(int height, bool interlaced) {
    // Entry i is the picture row that the i-th stored row belongs to. For an interlaced height of
    // 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    std::vector<int> order;
    order.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            order.push_back(y);
    return order;
}

} // namespace

std::optional<FileImage> DecodeGif(std::span<const uint8_t> file) {
    // The size test comes first so that the comparison cannot read past a short buffer.
    if (file.size() < 6 || std::memcmp(file.data(), "GIF8", 4) != 0)
        return std::nullopt;
    // Declared before the handle, so it is destroyed after it and the pointer giflib holds stays
    // valid.
    GifSource source{file};
    int error = 0;
    std::unique_ptr<GifFileType, GifReaderCloser> gif(DGifOpen(&source, ReadGifBytes, &error));
    if (!gif)
        return std::nullopt;
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) != GIF_OK)
            return std::nullopt;
        if (record == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK)
                return std::nullopt;
            const int found = TransparentIndexOf(gif.get(), code, block);
            if (found == -2)
                return std::nullopt;
            // Other extensions also return -1, so without this test a comment block between the
            // control block and the frame would wipe the index already found.
            if (code == GRAPHICS_EXT_FUNC_CODE)
                transparent = found;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            return std::nullopt; // the file ends before its first frame
        if (DGifGetImageDesc(gif.get()) != GIF_OK)
            return std::nullopt;
        break;
    }
    const GifImageDesc& frame = gif->Image;
    // The frame's own colour map takes precedence over the global one; with neither, decoding
    // fails.
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    // The image takes the size of the frame, not of the logical screen, and the frame's offset is
    // not used.
    std::optional<FileImage> image =
        map != nullptr ? BlankFileImage(ImageFileKind::Gif, frame.Width, frame.Height, transparent >= 0) : std::nullopt;
    if (!image)
        return std::nullopt;
    try {
        std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
        // Rows are read in stored order, while y says where each one goes in the picture.
        for (int y : RowOrder(frame.Height, frame.Interlace)) {
            if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK)
                return std::nullopt;
            uint8_t* out = image->bgra.data() + static_cast<size_t>(y) * frame.Width * 4;
            for (int x = 0; x < frame.Width; ++x) {
                const int index = line[x];
                // This comes before the transparency test, so even the transparent index must lie
                // inside the colour map.
                if (index >= map->ColorCount)
                    return std::nullopt; // an index beyond the colour map marks a corrupt file
                const GifColorType& colour = map->Colors[index];
                out[4 * x] = colour.Blue, out[4 * x + 1] = colour.Green, out[4 * x + 2] = colour.Red;
                out[4 * x + 3] = index == transparent ? 0 : 255;
            }
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return image;
}

std::string EncodeGif(const uint8_t* bgra, int32_t width, int32_t height) {
    QuantisedImage quantised = QuantiseColours(bgra, static_cast<size_t>(width) * height);
    core::GifPicture picture;
    picture.width = static_cast<uint16_t>(width);
    picture.height = static_cast<uint16_t>(height);
    picture.palette = std::move(quantised.palette);
    // A one-colour picture still gets the two entries a colour table holds at the least.
    if (picture.palette.size() < 2)
        picture.palette.resize(2);
    picture.loop = false;
    core::GifFrame& frame = picture.frames.emplace_back();
    frame.width = picture.width;
    frame.height = picture.height;
    frame.indices = std::move(quantised.indices);
    frame.transparentIndex = quantised.transparentIndex;
    // A negative index means no pixel is transparent, and the frame then goes without a control
    // block.
    frame.withControl = quantised.transparentIndex >= 0;
    const std::vector<uint8_t> bytes = core::WriteGif(picture);
    // An empty result from the writer becomes an empty string, which tells the caller of the
    // failure.
    return std::string(bytes.begin(), bytes.end());
}

} // namespace pixmora
