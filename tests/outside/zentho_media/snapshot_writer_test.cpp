/*
 * Tests the code that saves a decoded picture as a BMP or JPEG file. The tests check the BMP bytes
 * field by field, the choice of format from the file name, the folder contents after a failed
 * write, and the replacement of a longer file. Small synthetic images serve where exact bytes or
 * sizes matter. Elsewhere a picture is decoded from a numbered stream and its number read back
 * from the pixels, which shows that the content survived and not just the header.
 */
#include "outside/zentho/media/snapshot_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <QImageReader>

#include <cstring>
#include <fstream>

#include "outside/zentho/media/video_decoder.h"
#include "tests/fixtures/media_streams/frame_number_pattern.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/outside/zentho_media/media_test_support.h"
#include "tests/plugins/avsrc_test/tst_format.h"

namespace {

using zentho::AVFramePtr;

// Copies the bytes because header offsets such as 2 and 10 are not multiples of 4. The value comes
// out in the host's byte order, so it matches BMP's little-endian fields on a little-endian host.
// There is no range check: the caller asserts the file size first.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at) {
    uint16_t value;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    ReadRecordingFile(path.c_str(), bytes);
    return bytes;
}

// Decoding has to begin at a key frame, and the stream has one every 25 pictures. For 37 the loop
// starts at 37 / 25 * 25 = 25 and sends 25 to 37, keeping the last picture received. Results of
// Send and Receive are not looked at here, so the caller checks the pointer and the number in the
// picture.
AVFramePtr DecodedPicture(int number) {
    zentho::VideoDecoder decoder(1);
    AVFramePtr picture;
    for (int n = number / 25 * 25; n <= number; ++n) {
        decoder.Send(*mediatest::PacketOf(n));
        decoder.Receive(picture);
    }
    return picture;
}

TEST(SnapshotWriter, BmpIsBottomUpTwentyFourBitWithPaddedRows) {
    // 5 pixels make 15 bytes a row, padded to 16.
    QImage picture(5, 3, QImage::Format_RGB32);
    // Red varies with x, green with y and blue stays 7, so mirrored rows, flipped columns or
    // swapped channels would each change the stored bytes.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) picture.setPixel(x, y, qRgb(x * 50, y * 100, 7));
    const std::string path = mediatest::FreshFolder("bmp") + "small.bmp";
    ASSERT_TRUE(zentho::WriteBmpFile(picture, path));

    const std::vector<uint8_t> bytes = FileBytes(path);
    // A 14-byte file header and a 40-byte info header make 54; three padded rows bring the file to
    // 102 bytes.
    ASSERT_EQ(bytes.size(), 54u + 3 * 16);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(U32At(bytes, 2), bytes.size());
    EXPECT_EQ(U32At(bytes, 10), 54u);
    EXPECT_EQ(U32At(bytes, 14), 40u);
    EXPECT_EQ(static_cast<int32_t>(U32At(bytes, 18)), 5);
    // A positive height is what marks the rows as stored bottom-up; a negative one would mean
    // top-down.
    EXPECT_EQ(static_cast<int32_t>(U32At(bytes, 22)), 3);
    EXPECT_EQ(U16At(bytes, 26), 1);
    EXPECT_EQ(U16At(bytes, 28), 24);
    EXPECT_EQ(U32At(bytes, 30), 0u);
    EXPECT_EQ(U32At(bytes, 34), 3u * 16);
    // The first row stored is the bottom one, blue green red.
    const uint8_t bottomRow[16] = {7, 200, 0, 7, 200, 50, 7, 200, 100, 7, 200, 150, 7, 200, 200, 0};
    // The comparison spans all 16 bytes, so it also requires the padding byte to be zero.
    EXPECT_EQ(std::memcmp(bytes.data() + 54, bottomRow, 16), 0);

    const QImage back(QString::fromStdString(path));
    ASSERT_FALSE(back.isNull());
    // QImage equality also compares the pixel format, hence the conversion before the comparison.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
}

TEST(SnapshotWriter, FormatFollowsTheNameAndDecodesAtSourceSize) {
    const AVFramePtr decoded = DecodedPicture(37);
    ASSERT_TRUE(decoded);
    const QImage picture = zentho::PictureAtSourceSize(*decoded);
    EXPECT_EQ(picture.size(), QSize(352, 288));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(playbacktest::ReadFrameNumber(picture), 37);

    const std::string folder = mediatest::FreshFolder("snapshots");
    // Letter case is ignored and the last suffix alone counts, so "g.jpg.bmp" is a BMP. An unknown
    // suffix or none at all also gives a BMP.
    const struct {
        const char* name;
        bool jpeg;
    } cases[] = {{"a.jpg", true}, {"b.JPEG", true}, {"c.Jpg", true}, {"d.bmp", false},
                 {"e.png", false}, {"f", false},    {"g.jpg.bmp", false}};
    for (const auto& c : cases) {
        const std::string path = folder + c.name;
        ASSERT_TRUE(zentho::WritePictureFile(picture, path)) << c.name;
        const std::vector<uint8_t> bytes = FileBytes(path);
        ASSERT_GT(bytes.size(), 54u) << c.name;
        if (c.jpeg) {
            EXPECT_EQ(bytes[0], 0xFF) << c.name;
            EXPECT_EQ(bytes[1], 0xD8) << c.name;
        } else {
            EXPECT_EQ(bytes[0], 'B') << c.name;
            EXPECT_EQ(bytes[1], 'M') << c.name;
        }
        // The reader can recognise the format from the content, which "e.png" and "f" need because
        // they hold BMP data.
        QImageReader reader(QString::fromStdString(path));
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << c.name;
        EXPECT_EQ(back.size(), QSize(352, 288)) << c.name;
        EXPECT_EQ(playbacktest::ReadFrameNumber(back), 37) << c.name;
    }

    // The JPEG through TurboJPEG's own decoder.
    const std::vector<uint8_t> jpeg = FileBytes(folder + "a.jpg");
    tjhandle decompressor = tjInitDecompress();
    ASSERT_TRUE(decompressor);
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    ASSERT_EQ(tjDecompressHeader3(decompressor, jpeg.data(), jpeg.size(), &width, &height, &subsampling,
                                  &colourspace), 0);
    EXPECT_EQ(width, 352);
    EXPECT_EQ(height, 288);
    // Grey output takes one byte per pixel, so the row pitch passed below equals the width.
    std::vector<uint8_t> luma(static_cast<size_t>(width * height));
    ASSERT_EQ(tjDecompress2(decompressor, jpeg.data(), jpeg.size(), luma.data(), width, width, height, TJPF_GRAY, 0),
              0);
    tjDestroy(decompressor);
    EXPECT_EQ(mediastreams::ReadFrameNumber(luma.data(), width, width, height), 37);
}

TEST(SnapshotWriter, FailureLeavesNothingBehind) {
    const std::string folder = mediatest::FreshFolder("failures");
    const std::string notAFolder = folder + "plain";
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // folder is listed.
    std::ofstream(notAFolder) << "a file where a folder is expected";
    const std::string aFolder = folder + "taken.bmp";
    ASSERT_EQ(mkdir(aFolder.c_str(), 0700), 0);
    // Taken after the setup, so the list already holds "plain" and "taken.bmp"; a partial or
    // temporary file left in this folder by a case would make it differ.
    const std::vector<std::string> before = mediatest::FolderEntries(folder);

    const QImage picture(16, 16, QImage::Format_RGB32);
    const struct {
        QImage picture;
        std::string path;
    } cases[] = {
        {picture, notAFolder + "/x.bmp"},
        {picture, notAFolder + "/x.jpg"},
        {picture, folder + "missing/x.bmp"},
        {picture, aFolder},
        {picture, folder},
        {picture, ""},
        {QImage(), folder + "null.bmp"},
        {QImage(), folder + "null.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(zentho::WritePictureFile(c.picture, c.path)) << c.path;
        EXPECT_EQ(mediatest::FolderEntries(folder), before) << c.path;
        // The folder standing at the target path is looked into separately, in case something was
        // written inside it.
        EXPECT_TRUE(mediatest::FolderEntries(aFolder).empty()) << c.path;
    }
}

TEST(SnapshotWriter, ReplacesAnExistingFileWhole) {
    const std::string path = mediatest::FreshFolder("replace") + "shot.bmp";
    std::ofstream(path) << std::string(100000, 'x');
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(zentho::WritePictureFile(picture, path));
    // Four pixels make 12 bytes, already a multiple of 4, so there is no padding and the file is
    // 102 bytes. Writing over the old 100,000 bytes without truncating would leave the size
    // unchanged.
    EXPECT_EQ(FileBytes(path).size(), 54u + 4 * 12);
}

}  // namespace
