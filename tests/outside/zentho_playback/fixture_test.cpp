// The test group itself: its pictures read back as the frame numbers they
// carry, at source size and scaled to a cell, and its layout as the engine
// tests assume it.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/fixtures/media_streams/h264_picture_decoder.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

QImage GreyImage(const mediastreams::DecodedPicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height; ++y)
        memcpy(image.scanLine(y), picture.luma.data() + static_cast<size_t>(y) * picture.width,
               static_cast<size_t>(picture.width));
    return image;
}

TEST(PlaybackGroupFixture, EveryPictureReadsBackAtSourceSizeAndScaledToACell) {
    const GroupOptions options;
    mediastreams::H264Options video;
    const auto& pictures = mediastreams::NumberedH264Pictures(options.frameCount, video);
    mediastreams::H264PictureDecoder decoder;
    int decoded = 0;
    for (const mediastreams::EncodedPicture& encoded : pictures) {
        mediastreams::DecodedPicture picture;
        if (!decoder.Decode(encoded.bytes.data(), encoded.bytes.size(), picture)) continue;
        // Zero latency: each packet gives its own picture at once.
        const QImage source = GreyImage(picture).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(source.size(), QSize(352, 288));
        EXPECT_EQ(ReadFrameNumber(source), encoded.number);
        const QImage cell = source.scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(ReadFrameNumber(cell), encoded.number);
        EXPECT_EQ(ReadFrameNumber(cell.convertToFormat(QImage::Format_RGB16)), encoded.number);
        ++decoded;
    }
    EXPECT_EQ(decoded, options.frameCount);
}

TEST(PlaybackGroupFixture, ImagesWithoutThePatternReadAsNone) {
    EXPECT_EQ(ReadFrameNumber(QImage()), -1);
    QImage grey(240, 180, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    EXPECT_EQ(ReadFrameNumber(grey), -1);
}

}  // namespace
}  // namespace playbacktest
