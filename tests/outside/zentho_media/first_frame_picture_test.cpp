/*
 * Writes numbered recordings, has the first key picture of each saved as an image file and checks
 * what lands on disk. The success test reads the BMP headers byte by byte and then the number
 * drawn in the picture, so both the file layout and the choice of picture are covered. The failure
 * test expects result 1 and a folder without entries.
 */
#include "outside/zentho/read/first_frame_picture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/outside/zentho_media/media_test_support.h"
#include "tests/plugins/avsrc_test/tst_format.h"

namespace {

TEST(FirstFramePicture, WritesTheFirstKeyPictureAsBmpAtSourceSize) {
    const struct {
        int firstNumber;  // the picture the file starts with
        // Key pictures are the multiples of 25: a file of pictures 10 to 49 first shows 25, one
        // starting at 0 shows 0.
        int shown;
    } cases[] = {{0, 0}, {10, 25}};
    const std::string folder = mediatest::FreshFolder("first_frame");
    for (const auto& c : cases) {
        const std::string recording = mediatest::WriteRecording(
            "first_" + std::to_string(c.firstNumber), {.firstNumber = c.firstNumber, .count = 40});
        // The name does not choose the format: always a BMP.
        const std::string path = folder + "first_" + std::to_string(c.firstNumber) + ".jpg";
        ASSERT_EQ(zentho::WriteFirstFramePicture(mediatest::Module(), recording, 0, nullptr, 0, path), 0);

        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadRecordingFile(path.c_str(), bytes));
        // A BMP has 14 bytes of file header and 40 of picture header before its pixels; the reads
        // at 18, 22 and 28 need them present.
        ASSERT_GE(bytes.size(), 54u);
        uint16_t bits;
        int32_t width, height;
        std::memcpy(&width, bytes.data() + 18, 4);
        std::memcpy(&height, bytes.data() + 22, 4);
        std::memcpy(&bits, bytes.data() + 28, 2);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bits, 24);
        EXPECT_EQ(width, 352);
        EXPECT_EQ(height, 288);
        // BMP rows are padded to 4 bytes, but 352 * 3 = 1056 divides by 4, so no padding enters
        // the size.
        EXPECT_EQ(bytes.size(), 54u + 352 * 3 * 288);
        const QImage back = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
        EXPECT_EQ(playbacktest::ReadFrameNumber(back), c.shown) << c.firstNumber;
    }
}

TEST(FirstFramePicture, NoPictureNoFile) {
    const std::string folder = mediatest::FreshFolder("no_first_frame");
    const std::string locked = mediatest::WriteRecording("first_locked", {.count = 5, .key = "secret"});
    // No key frame among the first 500 frames.
    const std::string keyless = mediatest::WriteRecording("first_keyless", {.firstNumber = 1, .count = 24});
    // The last path was never written; the keyless file ends at picture 24, one short of key
    // picture 25.
    for (const std::string& recording : {locked, keyless, folder + "T20160305-093000-00N.tst"}) {
        EXPECT_EQ(zentho::WriteFirstFramePicture(mediatest::Module(), recording, 0, nullptr, 0, folder + "out.bmp"), 1)
            << recording;
        EXPECT_TRUE(mediatest::FolderEntries(folder).empty()) << recording;
    }
}

}  // namespace
