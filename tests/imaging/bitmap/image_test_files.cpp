/*
 * Makes test pictures in memory, writes them to disk through libpng and libtiff, and runs
 * ImageMagick to convert files or read them back. Pictures pass between the functions as packed B,
 * G, R, A bytes, top row first, so pixel (x, y) starts at (y * w + x) * 4. The writers read w * h
 * * 4 bytes without checking the vector's size. Convert and MagickBgra start whatever path
 * Magick() found, so they need it to be non-empty.
 */
#include "tests/imaging/bitmap/image_test_files.h"

#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <stdexcept>

#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"

namespace pixmoratest {

// The lambda runs once, on the first call, and the answer then holds for the whole process. The
// reference stays valid because the string is static.
const std::string& Magick() {
    static const std::string path = [] {
        const std::string candidate = "/usr/bin/convert";
        if (::access(candidate.c_str(), X_OK) != 0)
            return std::string();
        const testsupport::ToolOutput version = testsupport::RunTool({candidate, "-version"});
        // Other programs can bear the name convert, so a clean exit is not enough: the version
        // text must also name ImageMagick.
        return version.exitCode == 0 && version.out.find("ImageMagick") != std::string::npos ? candidate
                                                                                            : std::string();
    }();
    return path;
}

bool Convert(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{Magick()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::RunTool(argv).exitCode == 0;
}

Bytes MagickBgra(const std::string& path) {
    // ImageMagick reads a TGA file's rows in stored order and only notes their
    // origin, which -auto-orient applies (it would also turn some BMP files).
    const bool tga = path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0;
    // "[0]" picks the first image of the file; without it a file with several would give all their
    // pixels one after another.
    std::vector<std::string> argv{Magick(), path + "[0]"};
    if (tga)
        argv.push_back("-auto-orient");
    // "bgra:-" sends bare samples to standard output with no header, and -depth 8 makes each one
    // byte, so a w × h picture comes back as w * h * 4 bytes. The exit code is not looked at, so
    // the result's size is what tells the caller of a failed reading.
    argv.insert(argv.end(), {"-depth", "8", "bgra:-"});
    const testsupport::ToolOutput out = testsupport::RunTool(argv);
    return Bytes(out.out.begin(), out.out.end());
}

std::string NewFolder(const std::string& name) {
    // One counter serves all names within the process: asking for "a" and then "b" gives a1 and
    // b2.
    static int counter = 0;
    const std::string folder = testsupport::HomeRoot() + "/" + name + std::to_string(++counter);
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

Bytes TestPicture(int w, int h, bool alphaKinds) {
    Bytes bgra(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            // Blue climbs from 0 to 255 across the row: for w = 5 it is 0, 63, 127, 191, 255. The
            // max keeps a picture one pixel wide from dividing by zero; its blue is 0.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
            // Red gives the hard edges: it jumps between 230 and 20 along diagonals that repeat
            // every three pixels.
            p[2] = (x + y) % 3 == 0 ? 230 : 20;
            // Alpha goes by column: 0, 255, then 40 + 9y, which is 58 in row 2. The third kind
            // lies strictly between the others only for rows 0 to 23; at row 24 the sum is 256 and
            // the cast wraps it to 0.
            p[3] = !alphaKinds ? 255 : x % 3 == 0 ? 0 : x % 3 == 1 ? 255 : static_cast<uint8_t>(40 + y * 9);
        }
    return bgra;
}

void WritePng(const std::string& path, const Bytes& bgra, int w, int h, const PngSpec& spec) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Maps a packed colour to its place in the palette, which keeps the order in which colours
    // first appear.
    std::map<uint32_t, int> indexOf;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (spec.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (size_t i = 0; i < bgra.size(); i += 4) {
            // Without transparentIndex the alpha part is fixed at 255, so pixels that differ only
            // in alpha share one entry; with it they get one each. The picture may hold at most
            // 256 different keys, the most an 8-bit index can name.
            const uint32_t key = uint32_t{bgra[i + 2]} << 24 | uint32_t{bgra[i + 1]} << 16 | uint32_t{bgra[i]} << 8 |
                                 (spec.transparentIndex ? bgra[i + 3] : 255);
            // emplace does nothing for a known key, and palette.size() before the push is the
            // index the new colour will get.
            if (indexOf.emplace(key, static_cast<int>(palette.size())).second) {
                palette.push_back({bgra[i + 2], bgra[i + 1], bgra[i]});
                // Grows in step with the palette, so entry i of both describes index i.
                alphas.push_back(static_cast<png_byte>(key & 0xFF));
            }
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (spec.transparentIndex)
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    // PNG stores 16-bit samples high byte first. libpng takes such row transformations after
    // png_write_info and before the first row.
    if (spec.bitDepth == 16)
        png_set_swap(png); // samples are built little-endian below
    // The final 1 is the palette type, with one index per pixel.
    const int channels = spec.colourType == PNG_COLOR_TYPE_GRAY ? 1 : spec.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : spec.colourType == PNG_COLOR_TYPE_RGB ? 3 : spec.colourType == PNG_COLOR_TYPE_RGBA ? 4 : 1;
    const int sampleBytes = spec.bitDepth / 8;
    // The whole picture is held at once because png_write_image goes over the rows several times
    // when the file is interlaced.
    std::vector<Bytes> rows(static_cast<size_t>(h), Bytes(static_cast<size_t>(w) * channels * sampleBytes));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            std::vector<int> samples;
            switch (spec.colourType) {
            case PNG_COLOR_TYPE_GRAY: samples = {p[1]}; break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: samples = {p[1], p[3]}; break;
            case PNG_COLOR_TYPE_RGB: samples = {p[2], p[1], p[0]}; break;
            case PNG_COLOR_TYPE_RGBA: samples = {p[2], p[1], p[0], p[3]}; break;
            default:
                // The key must be built exactly as in the palette loop; a key not found would be
                // added by operator[] with index 0 and quietly take the first colour.
                samples = {indexOf[uint32_t{p[2]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 8 |
                                   (spec.transparentIndex ? p[3] : 255)]};
            }
            for (int c = 0; c < channels; ++c) {
                uint8_t* out = &rows[y][(static_cast<size_t>(x) * channels + c) * sampleBytes];
                if (sampleBytes == 1) {
                    out[0] = static_cast<uint8_t>(samples[c]);
                } else { // a 16-bit sample that is not a plain multiple of 257
                    // The value mixed in is below 200, so only the low byte changes and the high
                    // byte stays the 8-bit sample. For sample 230 at x = 1, y = 0: 230 * 257 is
                    // 0xE6E6, and xor 37 gives 0xE6C3.
                    const int wide = samples[c] * 257 ^ (x * 37 + y * 11) % 200;
                    out[0] = static_cast<uint8_t>(wide & 0xFF);
                    out[1] = static_cast<uint8_t>(wide >> 8);
                }
            }
        }
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // libpng does not close a file handed to it by png_init_io.
    std::fclose(file);
}

void WriteTiff(const std::string& path, const Bytes& bgra, int w, int h, int samples, bool bottomLeft) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        throw std::runtime_error("cannot write " + path);
    // TIFFSetField takes variable arguments, which the compiler cannot convert, so the casts
    // supply the type each tag expects. The tags are set before the first scanline, since libtiff
    // lays out the data by them.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(8));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, bottomLeft ? ORIENTATION_BOTLEFT : ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // RGB photometry accounts for three samples, so the fourth must be declared, here as alpha
    // that has not been multiplied into the colours.
    if (samples == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // Two rows to a strip, so any picture taller than that has several; five rows make three
    // strips, the last one short.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(2));
    Bytes line(static_cast<size_t>(w) * samples);
    for (int row = 0; row < h; ++row) {
        // row counts stored rows and y picture rows: with h = 4 and bottomLeft, stored row 0 takes
        // picture row 3. Only y is turned round, because LZW strips must be written in rising row
        // order.
        const int y = bottomLeft ? h - 1 - row : row;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            const uint8_t rgba[4] = {p[2], p[1], p[0], p[3]};
            for (int c = 0; c < samples; ++c)
                line[static_cast<size_t>(x) * samples + c] = samples == 1 ? p[1] : rgba[c];
        }
        TIFFWriteScanline(tiff, line.data(), static_cast<uint32_t>(row), 0);
    }
    TIFFClose(tiff);
}

Bytes Luma(const Bytes& bgra) {
    Bytes luma;
    for (size_t i = 0; i < bgra.size(); i += 4)
        luma.push_back(static_cast<uint8_t>((19595u * bgra[i + 2] + 38470u * bgra[i + 1] + 7471u * bgra[i] + 32768u) >> 16));
    return luma;
}

} // namespace pixmoratest
