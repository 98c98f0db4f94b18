/*
 * Decodes a TIFF held in memory through libtiff, whose input calls are served by the callbacks
 * over a TiffSource. DecodeTiff opens the handle, reads the layout tags, allocates the image and
 * picks one of two paths. Plain 8-bit layouts are copied row by row, which keeps their stored
 * values; the rest go through libtiff's RGBA conversion. Any failure, running out of memory for
 * the row or raster buffers included, gives nullopt.
 */
#include "imaging/bitmap/tiff_reader.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace pixmora {
namespace {

// The handle libtiff passes back to the callbacks. It views the caller's bytes without owning
// them, so both must outlive the TIFF object.
struct TiffSource {
    std::span<const uint8_t> bytes;
    toff_t position = 0;
};

// Reads short at the end of the data and returns 0 from beyond it; the position test also keeps
// the subtraction below from wrapping.
tsize_t TiffRead(thandle_t handle, tdata_t out, tsize_t count) {
    auto* source = static_cast<TiffSource*>(handle);
    if (count < 0 || source->position > source->bytes.size())
        return 0;
    const size_t n = std::min<size_t>(static_cast<size_t>(count), source->bytes.size() - source->position);
    std::memcpy(out, source->bytes.data() + source->position, n);
    source->position += n;
    return static_cast<tsize_t>(n);
}

// The source is read-only, so a write reports zero bytes written.
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}

// The position is not held to the size of the data: seeking past the end succeeds, and the next
// TiffRead returns 0. A backward offset works through unsigned wrap-around.
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = source->position;
    else if (whence == SEEK_END)
        base = source->bytes.size();
    source->position = base + offset;
    return source->position;
}

int TiffClose(thandle_t) {
    return 0;
}

toff_t TiffSize(thandle_t handle) {
    return static_cast<TiffSource*>(handle)->bytes.size();
}

// Zero tells libtiff that no mapping is available, so it uses TiffRead.
int TiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void TiffUnmap(thandle_t, tdata_t, toff_t) {}

int TiffSilent(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // handled: nothing reaches the process-wide handlers
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsFreer {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// 8-bit contiguous grey (1 sample), RGB (3) or RGBA (4) by scanlines.
bool ReadScanlines(TIFF* tiff, FileImage& image, uint16_t samples) {
    const size_t w = static_cast<size_t>(image.info.width);
    std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize64(tiff)));
    // The loop below takes w * samples bytes from the line, so a shorter scanline must be refused
    // first.
    if (line.size() < w * samples)
        return false;
    for (int32_t y = 0; y < image.info.height; ++y) {
        if (TIFFReadScanline(tiff, line.data(), static_cast<uint32_t>(y), 0) < 0)
            return false;
        uint8_t* out = image.bgra.data() + y * w * 4;
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* p = line.data() + x * samples;
            // Turns R, G, B into B, G, R; a grey sample fills all three. Without a fourth sample
            // the pixel is opaque.
            out[4 * x + 0] = samples == 1 ? p[0] : p[2];
            out[4 * x + 1] = samples == 1 ? p[0] : p[1];
            out[4 * x + 2] = p[0];
            out[4 * x + 3] = samples == 4 ? p[3] : 255;
        }
    }
    return true;
}

// Any other layout, through libtiff's RGBA reader (R, G, B, A bytes; it
// hands out colour premultiplied by alpha whichever alpha the file has).
bool ReadThroughRgba(TIFF* tiff, FileImage& image) {
    std::vector<uint32_t> raster(image.bgra.size() / 4);
    // The orientation argument makes raster row 0 the top of the picture, matching the order of
    // image.bgra. The final 0 asks libtiff not to stop at the first decoding error.
    if (TIFFReadRGBAImageOriented(tiff, static_cast<uint32_t>(image.info.width), static_cast<uint32_t>(image.info.height),
                                  raster.data(), ORIENTATION_TOPLEFT, 0) != 1)
        return false;
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t v = raster[i];
        uint32_t r = TIFFGetR(v), g = TIFFGetG(v), b = TIFFGetB(v);
        const uint32_t a = TIFFGetA(v);
        // Divides the alpha back out: colour 64 under alpha 128 becomes 64 * 255 / 128 = 127.
        // Alpha 0 has to be skipped as a divisor, alpha 255 would change nothing, and the cap at
        // 255 holds colour that exceeds its alpha.
        if (image.info.hasAlpha && a != 0 && a != 255) {
            r = std::min(255u, r * 255 / a), g = std::min(255u, g * 255 / a), b = std::min(255u, b * 255 / a);
        }
        uint8_t* p = image.bgra.data() + 4 * i;
        p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r);
        p[3] = static_cast<uint8_t>(a);
    }
    return true;
}

} // namespace

std::optional<FileImage> DecodeTiff(std::span<const uint8_t> file) {
    if (file.size() < 8 || !((file[0] == 'I' && file[1] == 'I') || (file[0] == 'M' && file[1] == 'M')))
        return std::nullopt;
    std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
    if (!options)
        return std::nullopt;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffSilent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffSilent, nullptr);
    // Caps a single libtiff allocation at 512 MiB, so that sizes claimed by a file cannot ask for
    // more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), 512 << 20);
    TiffSource source{file};
    // "m": no memory mapping (the source is already in memory).
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("memory", "rm", &source, TiffRead, TiffWrite, TiffSeek,
                                                             TiffClose, TiffSize, TiffMap, TiffUnmap,
                                                             options.get()));
    if (!tiff)
        return std::nullopt;
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, planar = PLANARCONFIG_CONTIG, photometric = 0, extraCount = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    // Points into memory of the TIFF handle: valid while the handle is open, and not to be freed
    // here.
    uint16_t* extra = nullptr;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    // If the tag is absent this stays 0, which is white-is-zero, so the file takes the RGBA path.
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    // The first extra sample alone decides; one of unspecified meaning does not count as alpha.
    const bool hasAlpha = extraCount > 0 && extra != nullptr &&
                          (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    const bool associated = hasAlpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    std::optional<FileImage> image = BlankFileImage(ImageFileKind::Tiff, width, height, hasAlpha);
    if (!image)
        return std::nullopt;
    const bool plainGrey = photometric == PHOTOMETRIC_MINISBLACK && samples == 1;
    // Associated alpha is left out because ReadScanlines copies colour as stored, while
    // ReadThroughRgba divides the alpha out.
    const bool plainRgb = photometric == PHOTOMETRIC_RGB && (samples == 3 || (samples == 4 && hasAlpha && !associated));
    // ReadScanlines writes file row y to image row y and expects interleaved samples, hence the
    // strip, contiguous and top-left conditions.
    const bool scanlines = bits == 8 && planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tiff.get()) &&
                           orientation == ORIENTATION_TOPLEFT && (plainGrey || plainRgb);
    try {
        const bool read = scanlines ? ReadScanlines(tiff.get(), *image, samples)
                                    : ReadThroughRgba(tiff.get(), *image);
        if (!read)
            return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return image;
}

} // namespace pixmora
