/*
 * Feeds broken image files to both loaders and then runs loading and saving from several threads
 * at once. The first test cuts valid files short and builds others by hand from header bytes, then
 * writes each to disk and loads it as 8 and as 32 bits. A refusal must return 0, leave the
 * caller's record as it was and print nothing. The second test reuses the valid files as shared
 * sources, while each thread writes only to targets of its own.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "imaging/bitmap/pixmora.h"
#include "tests/imaging/bitmap/image_test_files.h"
#include "tests/support/test_files.h"

namespace {

using namespace pixmoratest;

// Stores the low 16 bits with the low byte first, as BMP and TGA headers need. It overwrites in
// place, so the string must already reach past `at + 1`.
void Put16(std::string& file, size_t at, uint32_t v) {
    file[at] = static_cast<char>(v & 0xFF), file[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& file, size_t at, uint32_t v) {
    Put16(file, at, v & 0xFFFF), Put16(file, at + 2, v >> 16);
}

// An 8-bit BMP with a two-colour palette; `rle` stores the rows as RLE8 codes.
std::string PaletteBmp(int w, int h, const std::string& pixelData, uint32_t compression) {
    // The 14-byte file header, the 40-byte info header and two palette entries of 4 bytes make 62,
    // which is also the pixel offset stored at byte 10.
    std::string file(54 + 8, '\0');
    file[0] = 'B', file[1] = 'M';
    Put32(file, 10, 62);
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<uint32_t>(w));
    // A negative height keeps its two's complement bits, which BMP reads as rows stored from the
    // top.
    Put32(file, 22, static_cast<uint32_t>(h));
    Put16(file, 26, 1);
    Put16(file, 28, 8);
    Put32(file, 30, compression);
    // Declares two palette colours, so a pixel index of 2 or more points past the palette.
    Put32(file, 46, 2);
    Put32(file, 54, 0x00FF0000), Put32(file, 58, 0x000000FF);
    return file + pixelData;
}

// Writes a small picture in the format the extension names and returns the file's bytes. PNG and
// TIFF have helpers of their own; the other formats go through WriteTga32, which chooses the
// format from the extension.
std::string ValidFile(const std::string& folder, const char* extension) {
    const Bytes picture = TestPicture(9, 5, true);
    const std::string path = folder + "/valid" + extension;
    if (std::string(extension) == ".png")
        WritePng(path, picture, 9, 5, {PNG_COLOR_TYPE_RGBA, 8, false, false});
    else if (std::string(extension) == ".tif")
        WriteTiff(path, picture, 9, 5, 4, false);
    else
        EXPECT_EQ(WriteTga32(path.c_str(), picture.data(), 9, 5), 1);
    return testsupport::ReadFile(path);
}

TEST(HostileFiles, EachGivesZeroWithTheRecordUntouchedAndSaysNothing) {
    const std::string folder = NewFolder("hostile");
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* extension : {".bmp", ".tga", ".gif", ".jpg", ".png", ".tif"}) {
        const std::string valid = ValidFile(folder, extension);
        // Ensures that both cuts really shorten the file: half of it is at least 20 bytes, and 12
        // bytes end inside even TGA's 18-byte header.
        ASSERT_GT(valid.size(), 40u) << extension;
        files.push_back({std::string("truncated") + extension, valid.substr(0, valid.size() / 2)});
        files.push_back({std::string("header") + extension, valid.substr(0, 12)});
    }
    // The explicit length is needed because the data has zero bytes, where a string built from a
    // plain literal would end.
    const std::string row2 = std::string("\x00\x01\x00\x00", 4); // indices 0, 1 and padding
    files.push_back({"index.bmp", PaletteBmp(2, 1, std::string("\x00\x05\x00\x00", 4), 0)});
    // A run of two pixels of index 1 fills the row, but no end code follows.
    files.push_back({"rle-unended.bmp", PaletteBmp(2, 1, std::string("\x02\x01", 2), 1)});
    files.push_back({"rle-index.bmp", PaletteBmp(2, 1, std::string("\x02\x09\x00\x01", 4), 1)});
    files.push_back({"zero-width.bmp", PaletteBmp(0, 1, row2, 0)});
    // 100000 × 100000 is 10^10 pixels, a count that does not fit in 32 bits, with only four bytes
    // of data behind it.
    files.push_back({"huge.bmp", PaletteBmp(100000, 100000, row2, 0)});
    files.push_back({"tall.bmp", PaletteBmp(1, -40000, row2, 0)});
    files.push_back({"empty.bmp", ""});

    std::string tga(18, '\0');
    tga[16] = 8;
    Put16(tga, 12, 2), Put16(tga, 14, 2);
    // Type 3 is uncompressed grey. The 2 × 2 picture needs four bytes and gets two.
    tga[2] = 3;
    files.push_back({"grey-short.tga", tga + "\x01\x02"});
    tga[2] = 11;
    // The high bit of 0x85 marks a run and its low seven bits give the length less one: 5 + 1 = 6.
    files.push_back({"rle-past-end.tga", tga + "\x85\x07"}); // a run of 6 in a 4-pixel image
    std::string mapped(18, '\0');
    // A colour map with 24-bit entries. Its two entries take the six bytes after the header, so
    // the pixel's index of 7 lies past the map.
    mapped[1] = 1, mapped[2] = 1, mapped[7] = 24, mapped[16] = 8;
    Put16(mapped, 5, 2), Put16(mapped, 12, 1), Put16(mapped, 14, 1);
    files.push_back({"map-index.tga", mapped + std::string(6, '\x10') + "\x07"});
    std::string huge(18, '\0');
    huge[2] = 2, huge[16] = 32;
    // At four bytes a pixel this size asks for about 17 GB, while 64 bytes follow the header.
    Put16(huge, 12, 65535), Put16(huge, 14, 65535);
    files.push_back({"huge.tga", huge + std::string(64, '\x01')});
    std::string gif = "GIF89a";
    gif += std::string("\x00\x00\x00\x00\x80\x00\x00", 7) + std::string(6, '\x20'); // 0 × 0, two colours
    // The image descriptor repeats the zero width and height of the screen, so neither place
    // offers a usable size.
    gif += std::string("\x2C\0\0\0\0\0\0\0\0\0", 10) + "\x02\x02\x4C\x01\x00\x3B";
    files.push_back({"zero.gif", gif});

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        testsupport::WriteFile(path, bytes);
        for (int bits : {8, 32}) {
            HCBITMAP out;
            // A known pattern in every byte of the record reveals a loader that sets a field
            // before it finds the error.
            std::memset(&out, 0x5C, sizeof out);
            const HCBITMAP canary = out;
            // Image libraries such as libjpeg print their errors to stderr by default. Capturing
            // must end before the expectations run, or their own messages could be swallowed.
            testing::internal::CaptureStderr();
            const int32_t result = bits == 8 ? _LoadBitmap8(path.c_str(), &out) : _LoadBitmap32(path.c_str(), &out);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(result, 0);
            EXPECT_EQ(std::memcmp(&out, &canary, sizeof out), 0);
            EXPECT_EQ(said, "");
        }
    }
}

TEST(HostileFiles, EightThreadsLoadAndSaveAtOnce) {
    const std::string folder = NewFolder("threads");
    std::vector<std::string> sources;
    for (const char* extension : {".bmp", ".tga", ".gif", ".jpg", ".png", ".tif"}) {
        const std::string path = folder + "/source" + extension;
        testsupport::WriteFile(path, ValidFile(folder, extension));
        sources.push_back(path);
    }
    std::vector<std::thread> threads;
    // Each thread changes only the element at its own index and the vector is never resized while
    // they run, so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            const Bytes picture = TestPicture(17, 9, true);
            for (int i = 0; i < 12; ++i) {
                HCBITMAP out;
                // Starting at t makes neighbouring threads read different formats at the same
                // step. Twelve passes over six sources load each one twice per thread.
                if (_LoadBitmap32(sources[(t + i) % sources.size()].c_str(), &out) != 1) {
                    ++failures[t];
                    continue;
                }
                _bitmap_free(out.pixels);
                const char* extensions[] = {".bmp", ".tga", ".gif", ".jpg"};
                // The thread number in the name keeps two threads from writing the same file.
                const std::string target = folder + "/out" + std::to_string(t) + extensions[i % 4];
                failures[t] += WriteTga32(target.c_str(), picture.data(), 17, 9) == 1 ? 0 : 1;
            }
        });
    // The threads hold references to locals of this test, so all must end before `failures` is
    // read and before the test returns.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

} // namespace
