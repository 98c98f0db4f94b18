// Image files for the bitmap library's tests, made at test time by the
// reference libraries (libpng, libtiff) and ImageMagick, and ImageMagick's
// own reading of a file to compare with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixmoratest {

using Bytes = std::vector<uint8_t>;

// Debian's ImageMagick convert, or "" when it is missing.
const std::string& Magick();

// Runs convert with these arguments; true when it succeeded.
bool Convert(const std::vector<std::string>& arguments);

// ImageMagick's reading of the file as 8-bit B, G, R, A, rows packed, top row first.
Bytes MagickBgra(const std::string& path);

// A fresh folder under the test's home.
std::string NewFolder(const std::string& name);

// A w × h picture with smooth and hard colour changes and, when `alphaKinds`,
// alpha values 0, 255 and between.
Bytes TestPicture(int w, int h, bool alphaKinds);

struct PngSpec {
    int colourType;      // PNG_COLOR_TYPE_*
    int bitDepth;        // 8 or 16 (palette: 8)
    bool interlaced;
    bool transparentIndex; // palette: a tRNS chunk
};

// Writes the picture (B, G, R, A) as a PNG of that form through libpng:
// grey types take the green byte, the palette holds the picture's colours.
void WritePng(const std::string& path, const Bytes& bgra, int w, int h, const PngSpec& spec);

// Writes an 8-bit TIFF through libtiff: 1 (grey), 3 (RGB) or 4 (RGBA,
// unassociated alpha) samples, rows top first or, with bottomLeft, bottom first.
void WriteTiff(const std::string& path, const Bytes& bgra, int w, int h, int samples, bool bottomLeft);

// BT.601 luma as libjpeg rounds it.
Bytes Luma(const Bytes& bgra);

} // namespace pixmoratest
