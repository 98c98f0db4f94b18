// The test group itself: its pictures read back as the frame numbers they
// carry, at source size and scaled to a cell, and its layout as the engine
// tests assume it.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <vector>

#include "media_source/ext_info.h"
#include "tests/fixtures/media_streams/h264_picture_decoder.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/plugins/avsrc_test/tst_format.h"

namespace playbacktest {
namespace {

// Proves the ground the other playback tests stand on: that a picture can be recognised by its
// number, and that the generated files have the expected layout. Pictures go from the encoder
// through a decoder and GreyImage to ReadFrameNumber, at full size and scaled. The files are
// parsed with the test module's own header and index functions and compared with what the group
// says about itself. A last table pins FrameAt, which other tests use to compute the picture they
// expect.
QImage GreyImage(const mediastreams::DecodedPicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_Grayscale8);
    // Copied row by row because QImage pads its lines to four bytes while the luma plane is
    // packed. One copy of the whole plane would slant the picture at widths that are not a
    // multiple of four.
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
        // A packet without a picture is passed over here and caught by the count after the loop.
        if (!decoder.Decode(encoded.bytes.data(), encoded.bytes.size(), picture)) continue;
        // Zero latency: each packet gives its own picture at once.
        const QImage source = GreyImage(picture).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(source.size(), QSize(352, 288));
        EXPECT_EQ(ReadFrameNumber(source), encoded.number);
        // The cell has another aspect ratio: width shrinks to 0.68 and height to 0.625, so the
        // pattern must survive uneven scaling.
        const QImage cell = source.scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(ReadFrameNumber(cell), encoded.number);
        // RGB16 drops the low bits of each colour, which the reader must tolerate too.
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

// The files as the test module reads them: every channel's pictures on its
// own pts base with key frames every GOP, information records on one channel
// only, and the one malformed record refused by the ext-info finder.
TEST(PlaybackGroupFixture, FilesHoldTheLayoutTheEngineTestsAssume) {
    GroupOptions options;
    options.malformedInfo = true;
    options.protectLast = true;
    const PlaybackGroup& group = CachedGroup(options);
    ASSERT_EQ(group.count, 4);
    EXPECT_EQ(group.durationMs, 22000);
    EXPECT_EQ(group.infoPosition, kInfoPosition);
    // The pts that group time 0 would have on the information channel's own base: its first pts
    // less its start offset, in microseconds. Signed, as the difference may fall below zero.
    EXPECT_EQ(group.fileInfoFirstPts,
              static_cast<int64_t>(group.files[kInfoPosition].firstPts) - group.files[kInfoPosition].offsetMs * 1000);
    ASSERT_EQ(group.info.size(), 100u);
    for (int position = 0; position < group.count; ++position) {
        SCOPED_TRACE(position);
        const GroupChannel& file = group.files[position];
        EXPECT_EQ(file.offsetMs, kStartOffsetsMs[position]);
        EXPECT_NE(file.firstPts, 0u);
        EXPECT_EQ(file.keyed, position == 3);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadRecordingFile(group.paths[position], bytes));
        TstHeader header;
        size_t framesAt = 0;
        ASSERT_TRUE(ParseTstHeader(bytes.data(), bytes.size(), header, framesAt));
        EXPECT_EQ(header.description.durationMs, 20000u);
        EXPECT_EQ(header.description.key, file.keyed ? kGroupKey : "");
        // The start time in the header carries the offset as whole seconds, so an offset of 2000
        // ms must read as second 2.
        EXPECT_EQ(header.description.start.wSecond, file.offsetMs / 1000);
        int pictures = 0;
        size_t records = 0;
        for (const TstFrameEntry& frame : IndexTstFrames(bytes.data(), bytes.size(), framesAt)) {
            if (frame.type == ZIDERO_FRAME_INFO) {
                ASSERT_EQ(position, kInfoPosition);
                // Guards the index below, should the file hold more records than the group lists.
                ASSERT_LT(records, group.info.size());
                const InfoRecord& expected = group.info[records++];
                EXPECT_EQ(frame.pts, expected.pts);
                EXPECT_EQ(frame.size, expected.size);
                ExtInfoBlocks blocks;
                // Works both ways: the malformed record must be refused and the well-formed ones
                // accepted.
                EXPECT_EQ(FindExtInfoBlocks(bytes.data() + frame.offset, frame.size, blocks), expected.wellFormed);
                continue;
            }
            // Picture n lies n * 40 * 1000 microseconds after the file's first pts, so picture 25
            // comes one second in. Records skip this part and do not advance the count.
            EXPECT_EQ(frame.pts, file.firstPts + static_cast<uint64_t>(pictures) * kFrameIntervalMs * 1000);
            EXPECT_EQ(frame.type == ZIDERO_FRAME_KEY_VIDEO, pictures % 25 == 0);
            ++pictures;
        }
        // 20000 ms at 40 ms a picture.
        EXPECT_EQ(pictures, 500);
        EXPECT_EQ(records, position == kInfoPosition ? group.info.size() : 0u);
    }
    EXPECT_FALSE(group.info[kMalformedRecord].wellFormed);
    EXPECT_EQ(group.FirstFix().gps.valid, 1u);
    // The record just before the first fix has to be invalid, or FirstFix would point too late.
    EXPECT_EQ(group.info[kFirstValidGpsRecord - 1].gps.valid, 0u);
    // Counted from the start of the file and not of the group, so the channel's offset is not in
    // it.
    EXPECT_EQ(group.FirstFix().fileMs, kFirstValidGpsRecord * kInfoIntervalMs);
}

TEST(PlaybackGroupFixture, FrameAtFollowsEachChannelsOffsetAndEnd) {
    const PlaybackGroup& group = CachedGroup();
    struct Case {
        int position;
        int64_t groupMs;
        int frame;
    };
    // Channel 2 starts at 1000 ms and channel 3 at 2000 ms, and before that the answer is -1. At
    // 2039 ms channel 3 is 39 ms in, still picture 0. Channel 0 reaches its last picture at 19960
    // / 40 = 499 and keeps it to the group's end, as does channel 3, where (22000 - 2000) / 40 =
    // 500 is held at 499.
    const Case cases[] = {{0, 0, 0},     {0, 39, 0},     {0, 40, 1},      {2, 999, -1},    {2, 1000, 0},
                          {3, 1999, -1}, {3, 2039, 0},   {0, 19960, 499}, {0, 22000, 499}, {3, 22000, 499}};
    for (const Case& c : cases)
        EXPECT_EQ(group.FrameAt(c.position, c.groupMs), c.frame) << c.position << " " << c.groupMs;
}

}  // namespace
}  // namespace playbacktest
