/*
 * Tests the image loaders and writers on files from several origins: libpng and TIFF helpers,
 * ImageMagick, headers built by hand and the library itself. Load turns a file into tightly packed
 * bytes, which are compared with the source picture or with ImageMagick's reading of the same
 * file. The writer tests go the other way and read the library's output back through ImageMagick
 * or Load. Tests that need ImageMagick are skipped where it is absent; the others run everywhere.
 * Files are made in folders named for each test.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "imaging/bitmap/pixmora.h"
#include "tests/imaging/bitmap/image_test_files.h"
#include "tests/support/test_files.h"

namespace {

using namespace pixmoratest;

// A width of 13 gives 39 bytes a row at 24 bits and 13 at 8 bits. Neither is a multiple of 4, so
// BMP rows need padding and a loader that ignores it shears the picture.
constexpr int kW = 13, kH = 7;

// The bitmap's pixels as packed rows.
Bytes Packed(const HCBITMAP& b) {
    // Counts only the bytes that hold pixels, so the padding up to the pitch is left out of the
    // copy.
    const int bytes = b.width * _bitmap_pixel(b.format, b.bits);
    Bytes out;
    for (int y = 0; y < b.height; ++y)
        out.insert(out.end(), b.pixels + y * b.pitch, b.pixels + y * b.pitch + bytes);
    return out;
}

// What one load gave. After Load returns, `bitmap.pixels` points to freed memory, so read the
// picture from `pixels`, which stays empty when the load fails.
struct Loaded {
    int32_t result = 0;
    HCBITMAP bitmap{};
    Bytes pixels;
};

Loaded Load(const std::string& path, int bits) {
    Loaded loaded;
    loaded.result = bits == 8 ? _LoadBitmap8(path.c_str(), &loaded.bitmap) : _LoadBitmap32(path.c_str(), &loaded.bitmap);
    // The record is read and its pixels freed only after a result of 1, since a failed load hands
    // over nothing to free.
    if (loaded.result == 1) {
        loaded.pixels = Packed(loaded.bitmap);
        _bitmap_free(loaded.bitmap.pixels);
    }
    return loaded;
}

// Largest difference of two byte strings of equal length.
int MaxDifference(const Bytes& a, const Bytes& b) {
    int most = 0;
    // Stops at the shorter string, so bytes missing from one side go unnoticed. Callers must
    // compare the sizes first.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

TEST(ImageFiles, LoadsEveryKindAsImageMagickReadsIt) {
    if (Magick().empty())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string folder = NewFolder("loaders");
    const Bytes picture = TestPicture(kW, kH, true);
    const Bytes opaque = TestPicture(kW, kH, false);
    const std::string source = folder + "/source.png", opaqueSource = folder + "/opaque.png";
    WritePng(source, picture, kW, kH, {PNG_COLOR_TYPE_RGBA, 8, false, false});
    WritePng(opaqueSource, opaque, kW, kH, {PNG_COLOR_TYPE_RGB, 8, false, false});
    // Binary alpha and few colours, for the palette formats.
    Bytes few = picture;
    // Masking with 0xC0 leaves four levels, for example 200 becomes 192, and alpha becomes 0 or
    // 255. With 13 × 7 = 91 pixels there can be no more than 91 colours, which fits a 256-entry
    // palette.
    for (size_t i = 0; i < few.size(); i += 4) {
        few[i] = few[i] & 0xC0, few[i + 1] = few[i + 1] & 0xC0;
        few[i + 3] = few[i + 3] < 128 ? 0 : 255;
    }
    const std::string fewSource = folder + "/few.png";
    WritePng(fewSource, few, kW, kH, {PNG_COLOR_TYPE_RGBA, 8, false, false});
    // At most 64 opaque colours, so that ImageMagick's 8-bit palette keeps every
    // one: its quantiser and its reading of the quantised file vary with the
    // number of cores it runs on.
    Bytes fewOpaque = opaque;
    // Four levels in each of three channels give at most 4 × 4 × 4 = 64 colours.
    for (size_t i = 0; i < fewOpaque.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            fewOpaque[i + c] = fewOpaque[i + c] & 0xC0;
    const std::string fewOpaqueSource = folder + "/few_opaque.png";
    WritePng(fewOpaqueSource, fewOpaque, kW, kH, {PNG_COLOR_TYPE_RGB, 8, false, false});

    struct Case {
        // The name's extension sets the file format, so it is part of the test and not only a
        // label.
        std::string name;
        std::function<void(const std::string&)> make;
        // The largest difference allowed in any byte. Only the 16-bit PNG needs 1, because
        // reducing it to 8 bits can round either way.
        int tolerance;
        // The format has no alpha: the picture must load opaque, whatever
        // alpha ImageMagick makes up for it (its BMP reading's alpha varies
        // with the machine's core count and its thread limit).
        bool opaque = false;
    };
    // The returned function keeps a reference to `from`, so only pass pictures that live as long
    // as the case table, never a temporary.
    const auto png = [&](PngSpec spec, const Bytes& from) {
        return [spec, &from](const std::string& path) { WritePng(path, from, kW, kH, spec); };
    };
    // ImageMagick writes the file from a source; `format` ("BMP3:") picks the old BMP header.
    const auto magick = [](std::string from, std::vector<std::string> options, std::string format = "") {
        return [from, options, format](const std::string& path) {
            // The order matters: the source comes first, then the options that act on it, then the
            // output with its format prefix.
            std::vector<std::string> arguments{from};
            arguments.insert(arguments.end(), options.begin(), options.end());
            arguments.push_back(format + path);
            // A failed ASSERT leaves only this lambda. The test goes on to the loading steps,
            // which then report failures of their own.
            ASSERT_TRUE(Convert(arguments)) << path;
        };
    };
    const std::vector<Case> cases = {
        {"grey.png", png({PNG_COLOR_TYPE_GRAY, 8, false, false}, picture), 0},
        {"greyalpha.png", png({PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false}, picture), 0},
        {"rgb.png", png({PNG_COLOR_TYPE_RGB, 8, false, false}, picture), 0},
        {"rgba.png", png({PNG_COLOR_TYPE_RGBA, 8, false, false}, picture), 0},
        {"palette.png", png({PNG_COLOR_TYPE_PALETTE, 8, false, true}, few), 0},
        {"deep.png", png({PNG_COLOR_TYPE_RGBA, 16, false, false}, picture), 1},
        {"interlaced.png", png({PNG_COLOR_TYPE_RGBA, 8, true, false}, picture), 0},
        {"photo.jpg", magick(opaqueSource, {"-quality", "90"}), 0},
        {"grey.jpg", magick(opaqueSource, {"-colorspace", "Gray", "-quality", "80"}), 0},
        {"bits1.bmp", magick(opaqueSource, {"-colors", "2", "-type", "Palette", "-compress", "None"}, "BMP3:"), 0, true},
        {"bits4.bmp", magick(opaqueSource, {"-colors", "12", "-type", "Palette", "-compress", "None"}, "BMP3:"), 0, true},
        {"bits8.bmp", magick(fewOpaqueSource, {"-colors", "64", "-type", "Palette", "-compress", "None"}, "BMP3:"), 0, true},
        {"rle8.bmp", magick(fewOpaqueSource, {"-colors", "64", "-type", "Palette", "-compress", "RLE"}, "BMP3:"), 0, true},
        {"bits24.bmp", magick(opaqueSource, {"-type", "TrueColor"}, "BMP3:"), 0, true},
        {"bits32.bmp", magick(source, {"-type", "TrueColorAlpha"}), 0},
        {"true.tga", magick(source, {}), 0},
        {"topleft.tga", magick(source, {"-orient", "TopLeft"}), 0},
        {"rle.tga", magick(source, {"-compress", "RLE"}), 0},
        {"grey.tga", magick(opaqueSource, {"-type", "Grayscale"}), 0},
        {"transparent.gif", magick(fewSource, {}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        c.make(path);
        // ImageMagick decodes the very file that the library loads. Losses from JPEG compression
        // are the same on both sides, so the photo can be compared with a tolerance of 0.
        Bytes reference = MagickBgra(path);
        if (c.opaque)
            for (size_t i = 3; i < reference.size(); i += 4)
                reference[i] = 255;
        const Loaded colour = Load(path, 32);
        ASSERT_EQ(colour.result, 1);
        // Equal sizes must be established first, because MaxDifference ignores extra bytes.
        ASSERT_EQ(colour.pixels.size(), reference.size());
        EXPECT_LE(MaxDifference(colour.pixels, reference), c.tolerance);
        const Loaded grey = Load(path, 8);
        ASSERT_EQ(grey.result, 1);
        // The 8-bit load is held to the grey computed from the library's own 32-bit load, so it
        // must match exactly even where the colours have a tolerance.
        EXPECT_EQ(grey.pixels, Luma(colour.pixels));
    }
}

// A 24-bit BMP stored top row first (negative height), made by hand.
std::string TopDownBmp(const Bytes& bgra, int w, int h) {
    // Rounds the row up to a multiple of 4: for a width of 13, (39 + 3) / 4 × 4 = 40, which leaves
    // one padding byte.
    const int stride = (w * 3 + 3) / 4 * 4;
    std::string file(54 + static_cast<size_t>(stride) * h, '\0');
    // Copies the number in the machine's byte order, which is the order BMP needs only on a
    // little-endian machine.
    const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    file[0] = 'B', file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // The negative height says that the top row comes first, so the loop below can write row y at
    // y × stride without turning the picture over.
    put32(22, static_cast<uint32_t>(-h));
    file[26] = 1, file[28] = 24;
    // Takes three of every four source bytes and drops alpha. The padding stays 0 from the
    // string's construction.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(&file[54 + static_cast<size_t>(y) * stride + 3 * x], &bgra[(static_cast<size_t>(y) * w + x) * 4], 3);
    return file;
}

TEST(ImageFiles, LoadsTiffLayoutsAndTopDownBitmaps) {
    const std::string folder = NewFolder("tiff");
    const Bytes picture = TestPicture(kW, kH, true);
    const Bytes opaque = TestPicture(kW, kH, false);
    Bytes grey = opaque;
    // Copies the second colour byte over the other two, which is the picture expected from a TIFF
    // with one sample.
    for (size_t i = 0; i < grey.size(); i += 4)
        grey[i] = grey[i + 2] = grey[i + 1];
    struct Case {
        std::string name;
        int samples;
        // Whether the file stores its bottom row first. The expected picture is the same either
        // way, so the loader must undo the order.
        bool bottomLeft;
        const Bytes* source;
        const Bytes* expected;
    };
    const Case cases[] = {
        {"rgb.tif", 3, false, &opaque, &opaque},
        {"rgba.tif", 4, false, &picture, &picture},
        {"grey.tif", 1, false, &opaque, &grey},
        {"bottom.tif", 3, true, &opaque, &opaque},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        WriteTiff(path, *c.source, kW, kH, c.samples, c.bottomLeft);
        const Loaded loaded = Load(path, 32);
        ASSERT_EQ(loaded.result, 1);
        EXPECT_EQ(loaded.pixels, *c.expected);
    }
    const std::string bmp = folder + "/topdown.bmp";
    testsupport::WriteFile(bmp, TopDownBmp(opaque, kW, kH));
    // Needs no separate check of the result: a failed load leaves `pixels` empty, which cannot
    // equal the picture.
    EXPECT_EQ(Load(bmp, 32).pixels, opaque);
}

// A 32-bit TGA of one colour whose alpha is 0 except at the given pixels.
std::string TgaWithAlphaAt(int w, int h, std::vector<std::pair<int, int>> lit) {
    Bytes bgra(static_cast<size_t>(w) * h * 4, 90);
    for (size_t i = 3; i < bgra.size(); i += 4)
        bgra[i] = 0;
    // 77 is neither 0 nor 255, so alpha kept from the file cannot be confused with alpha that the
    // loader cleared or made opaque.
    for (auto [x, y] : lit)
        bgra[(static_cast<size_t>(y) * w + x) * 4 + 3] = 77;
    std::string file(18, '\0');
    // In the last byte, 0x20 puts the top row first and 0x08 declares eight alpha bits. Width and
    // height are stored in one byte each, so keep both at 255 or less.
    file[2] = 2, file[12] = static_cast<char>(w), file[14] = static_cast<char>(h), file[16] = 32, file[17] = 0x28;
    return file + std::string(bgra.begin(), bgra.end());
}

TEST(ImageFiles, AlphaRuleKeepsStoredAlphaOnlyWhenSomePixelHasIt) {
    const std::string folder = NewFolder("alpha");
    // The first probe of a 20 × 10 picture: x = (19 × 91 + 59) mod 20, y = (43 × 97 + 31) mod 10.
    const int probeX = (19 * 91 + 59) % 20, probeY = (43 * 97 + 31) % 10;
    struct Case {
        std::string name;
        std::string file;
        int expectedAlphaAtLit; // alpha at (probeX, probeY) or (19, 9)
        int expectedAlphaElsewhere;
    };
    std::string rgb(18, '\0');
    // 24 bits a pixel with no alpha bits declared; 0x20 again puts the top row first.
    rgb[2] = 2, rgb[12] = 20, rgb[14] = 10, rgb[16] = 24, rgb[17] = 0x20;
    rgb += std::string(20 * 10 * 3, '\x40');
    const Case cases[] = {
        {"rgb.tga", rgb, 255, 255},                                      // no alpha channel
        {"zero.tga", TgaWithAlphaAt(20, 10, {}), 255, 255},              // alpha 0 everywhere
        {"probed.tga", TgaWithAlphaAt(20, 10, {{probeX, probeY}}), 77, 0},
        {"scanned.tga", TgaWithAlphaAt(20, 10, {{19, 9}}), 77, 0},      // found by the full scan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        testsupport::WriteFile(path, c.file);
        const Loaded loaded = Load(path, 32);
        ASSERT_EQ(loaded.result, 1);
        const bool probed = c.name == "probed.tga";
        // The probe works out as (8, 2): 1788 mod 20 and 4202 mod 10. The other cases look at (19,
        // 9), the last pixel, which a scan reaches only at its very end.
        const int litX = probed ? probeX : 19, litY = probed ? probeY : 9;
        // The alpha byte is the fourth of its pixel: for (8, 2) the index is (2 × 20 + 8) × 4 + 3
        // = 195.
        EXPECT_EQ(loaded.pixels[(static_cast<size_t>(litY) * 20 + litX) * 4 + 3], c.expectedAlphaAtLit);
        // Byte 3 is the alpha of pixel (0, 0), which no case lights.
        EXPECT_EQ(loaded.pixels[3], c.expectedAlphaElsewhere);
    }
}

// Signal-to-noise ratio of the colour bytes in decibels, higher meaning closer. `b` must be at
// least as long as `a`.
double Psnr(const Bytes& a, const Bytes& b) {
    double squared = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3)
            continue;
        squared += (a[i] - b[i]) * (a[i] - b[i]);
        ++n;
    }
    // Equal pictures, and empty ones, give 99 instead of a division by 0. A mean squared error of
    // about 6.5 gives 10 × log10(65025 / 6.5) = 40.
    return squared == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (squared / n));
}

TEST(ImageFiles, WrittenFilesReadBackInImageMagick) {
    if (Magick().empty())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string folder = NewFolder("writers");
    const Bytes picture = TestPicture(kW, kH, true);
    Bytes opaque = picture;
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    Bytes gifExpected = picture; // transparent where alpha < 128, else opaque
    for (size_t i = 0; i < gifExpected.size(); i += 4) {
        if (gifExpected[i + 3] < 128)
            gifExpected[i] = gifExpected[i + 1] = gifExpected[i + 2] = gifExpected[i + 3] = 0;
        else
            gifExpected[i + 3] = 255;
    }

    const std::string tga = folder + "/out.tga";
    ASSERT_EQ(WriteTga32(tga.c_str(), picture.data(), kW, kH), 1);
    EXPECT_EQ(MagickBgra(tga), picture);

    const std::string bmp = folder + "/out.bmp";
    ASSERT_EQ(WriteTga32(bmp.c_str(), picture.data(), kW, kH), 1);
    const Bytes bmpBack = MagickBgra(bmp);
    ASSERT_EQ(bmpBack.size(), picture.size());
    for (size_t i = 0; i < picture.size(); ++i) {
        // Alpha is left out because ImageMagick's reading of it in a BMP is not stable from
        // machine to machine.
        if (i % 4 != 3) {
            ASSERT_EQ(bmpBack[i], picture[i]) << i;
        }
    }

    const std::string gif = folder + "/out.gif";
    ASSERT_EQ(WriteTga32(gif.c_str(), picture.data(), kW, kH), 1);
    Bytes gifBack = MagickBgra(gif);
    // The colour of a fully transparent pixel has no meaning and depends on the palette entry
    // used, so it is cleared to match `gifExpected`.
    for (size_t i = 0; i < gifBack.size(); i += 4)
        if (gifBack[i + 3] == 0)
            gifBack[i] = gifBack[i + 1] = gifBack[i + 2] = 0;
    EXPECT_EQ(gifBack, gifExpected);

    // The extension must be recognised in capitals as well.
    for (const char* name : {"/out.jpg", "/OUT.JPG"}) {
        const std::string jpg = folder + name;
        ASSERT_EQ(WriteTga32(jpg.c_str(), picture.data(), kW, kH), 1);
        EXPECT_GE(Psnr(MagickBgra(jpg), opaque), 40.0);
    }

    const std::string png = folder + "/out.png";
    // WriteTga32 does not write PNG. It must return 0 and must not leave an empty file behind.
    EXPECT_EQ(WriteTga32(png.c_str(), picture.data(), kW, kH), 0);
    EXPECT_FALSE(testsupport::Exists(png));
}

TEST(ImageFiles, GifOfManyColoursStaysCloseAndAtMost256Entries) {
    const std::string folder = NewFolder("gifmany");
    Bytes many(64 * 64 * 4);
    // Gives 4096 different colours: i / 16 is shared by 16 neighbours, and i × 7 differs among
    // them even after wrapping to a byte. A GIF palette holds 256, so the writer has to merge
    // colours.
    for (int i = 0; i < 64 * 64; ++i) {
        many[4 * i] = static_cast<uint8_t>(i * 7), many[4 * i + 1] = static_cast<uint8_t>(i / 16);
        many[4 * i + 2] = static_cast<uint8_t>(i % 64 * 4), many[4 * i + 3] = 255;
    }
    const std::string gif = folder + "/many.gif";
    ASSERT_EQ(WriteTga32(gif.c_str(), many.data(), 64, 64), 1);
    const Loaded back = Load(gif, 32);
    ASSERT_EQ(back.result, 1);
    // 20 dB allows a mean squared error of about 650, roughly 25 levels per byte.
    EXPECT_GE(Psnr(back.pixels, many), 20.0);
}

TEST(ImageFiles, WriteTga8WritesTheLibrarysOwnFile) {
    const std::string folder = NewFolder("tga8");
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    const std::string path = folder + "/grey.tga";
    WriteTga8(path.c_str(), pixels, 3, 2);
    const std::string file = testsupport::ReadFile(path);
    // The length of 18 keeps the header's zero bytes. It says type 3, 3 × 2 pixels at 8 bits; the
    // pixels follow in the order given, and with 20 bytes of closing text the file has 18 + 6 + 20
    // = 44 bytes.
    const std::string expected = std::string("\0\0\x03\0\0\0\0\0\0\0\0\0\x03\0\x02\0\x08\x08", 18) +
                                 "\x01\x02\x03\x04\x05\x06" + "TESSALVON TGA WRITOR";
    EXPECT_EQ(file, expected);
    ASSERT_EQ(file.size(), 44u);
    // 65536 does not fit the header's 16-bit width and would be stored as 0. The buffer has only
    // six bytes, so the size must be refused before any pixel is read.
    for (auto [w, h] : {std::pair{0, 2}, std::pair{3, -1}, std::pair{65536, 1}}) {
        const std::string refused = folder + "/refused" + std::to_string(w) + ".tga";
        WriteTga8(refused.c_str(), pixels, w, h);
        EXPECT_FALSE(testsupport::Exists(refused));
    }
}

TEST(ImageFiles, AFolderThatCannotBeWrittenLeavesNoFile) {
    const uint8_t pixels[4] = {1, 2, 3, 4};
    // The parent folder exists but `absent` does not, and the writers must not create it.
    const std::string missing = NewFolder("missing") + "/absent";
    EXPECT_EQ(WriteTga32((missing + "/x.tga").c_str(), pixels, 1, 1), 0);
    WriteTga8((missing + "/y.tga").c_str(), pixels, 2, 2);
    EXPECT_FALSE(testsupport::Exists(missing));
    // Root ignores folder permissions, so the writes below would succeed. The checks on the
    // missing folder have already run by now.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string folder = NewFolder("readonly");
    ::chmod(folder.c_str(), 0500);
    EXPECT_EQ(WriteTga32((folder + "/x.tga").c_str(), pixels, 1, 1), 0);
    WriteTga8((folder + "/y.tga").c_str(), pixels, 2, 2);
    ::chmod(folder.c_str(), 0700);
    // Write permission is given back before these checks, so the folder does not stay locked when
    // one of them fails.
    EXPECT_FALSE(testsupport::Exists(folder + "/x.tga"));
    EXPECT_FALSE(testsupport::Exists(folder + "/y.tga"));
}

} // namespace
