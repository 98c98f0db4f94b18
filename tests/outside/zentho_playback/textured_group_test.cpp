// The textured pictures the playback benchmark plays: they cost a recorder's
// bit rate, and their frame numbers still read back through the compression
// and after scaling to a cell.
#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>

#include <string>

#include "tests/fixtures/media_streams/h264_picture_decoder.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/fixtures/playback_group/playback_group.h"
#include "tests/support/test_home.h"

namespace playbacktest {
namespace {

constexpr int kPictures = 60;  // more than two GOPs

double MeanBytes(const std::vector<mediastreams::EncodedPicture>& pictures) {
    size_t bytes = 0;
    for (const mediastreams::EncodedPicture& picture : pictures) bytes += picture.bytes.size();
    return static_cast<double>(bytes) / static_cast<double>(pictures.size());
}

TEST(TexturedPictures, ReadBackAtSourceSizeAndScaledToACell) {
    mediastreams::H264Options options;
    options.textured = true;
    const auto& pictures = mediastreams::NumberedH264Pictures(kPictures, options);
    mediastreams::H264PictureDecoder decoder;
    int decoded = 0;
    for (const mediastreams::EncodedPicture& encoded : pictures) {
        SCOPED_TRACE(encoded.number);
        mediastreams::DecodedPicture picture;
        if (!decoder.Decode(encoded.bytes.data(), encoded.bytes.size(), picture)) continue;
        const QImage source = QImage(picture.luma.data(), picture.width, picture.height, picture.width,
                                     QImage::Format_Grayscale8)
                                  .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(ReadFrameNumber(source), encoded.number);
        EXPECT_EQ(ReadFrameNumber(source.scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
                  encoded.number);
        ++decoded;
    }
    EXPECT_EQ(decoded, kPictures);
}

// The flat pictures compress to almost nothing; the textured ones must not,
// or decoding them measures nothing like a recording. The same options give
// the same bytes, so a cached benchmark group stays what it was.
TEST(TexturedPictures, CostSeveralTimesTheBytesOfFlatOnesAndRepeatExactly) {
    mediastreams::H264Options flat;
    mediastreams::H264Options textured;
    textured.textured = true;
    const auto& flatPictures = mediastreams::NumberedH264Pictures(kPictures, flat);
    const auto& texturedPictures = mediastreams::NumberedH264Pictures(kPictures, textured);
    EXPECT_GT(MeanBytes(texturedPictures), 2.5 * MeanBytes(flatPictures));

    mediastreams::NumberedH264Source again(textured);
    for (int number = 0; number < 3; ++number) EXPECT_EQ(again.Next().bytes, texturedPictures[number].bytes);
}

off_t FileSize(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

TEST(TexturedPictures, GroupOptionWritesThemIntoEveryChannel) {
    GroupOptions options;
    options.count = 2;
    options.frameCount = kPictures;
    const std::string root = testsupport::HomeRoot() + "/textured_groups/";
    const PlaybackGroup flat = WritePlaybackGroup(root + "flat", options);
    options.textured = true;
    const PlaybackGroup textured = WritePlaybackGroup(root + "textured", options);
    for (int position = 0; position < options.count; ++position) {
        SCOPED_TRACE(position);
        EXPECT_GT(FileSize(textured.paths[position]), 2 * FileSize(flat.paths[position]));
    }
}

}  // namespace
}  // namespace playbacktest
