#include "outside/zentho/media/video_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/fixtures/playback_group/b_picture_stream.h"
#include "tests/outside/zentho_media/media_test_support.h"
#include "tests/support/test_home.h"

namespace {

using zentho::AVFramePtr;
using zentho::VideoDecoder;

// Sends pictures [first, end) and takes every picture that comes out; the
// numbers they carry.
std::vector<int> Decode(VideoDecoder& decoder, int first, int end, bool drain = true) {
    std::vector<int> numbers;
    AVFramePtr picture;
    for (int number = first; number < end; ++number) {
        EXPECT_TRUE(decoder.Send(*mediatest::PacketOf(number))) << number;
        while (decoder.Receive(picture)) numbers.push_back(mediatest::NumberOf(*picture));
    }
    if (drain) {
        decoder.SendEnd();
        while (decoder.Receive(picture)) numbers.push_back(mediatest::NumberOf(*picture));
    }
    return numbers;
}

std::vector<int> Range(int first, int end, int step = 1) {
    std::vector<int> numbers;
    for (int number = first; number < end; number += step) numbers.push_back(number);
    return numbers;
}

TEST(VideoDecoder, DecodesEveryPictureInOrderAndCountsThePackets) {
    for (int threads : {1, 2}) {
        VideoDecoder decoder(threads);
        EXPECT_EQ(Decode(decoder, 0, 60), Range(0, 60)) << threads << " threads";
        EXPECT_EQ(decoder.PacketsDecoded(), 60) << threads;
        EXPECT_EQ(decoder.KeyPacketsDecoded(), 3) << threads;
    }
}

TEST(VideoDecoder, KeyFramesOnlyDecodesOnlyKeyPackets) {
    for (int threads : {1, 2}) {
        VideoDecoder decoder(threads);
        decoder.SetKeyFramesOnly(true);
        EXPECT_TRUE(decoder.KeyFramesOnly());
        EXPECT_EQ(Decode(decoder, 0, 100), Range(0, 100, 25)) << threads << " threads";
        EXPECT_EQ(decoder.PacketsDecoded(), 4);
        EXPECT_EQ(decoder.KeyPacketsDecoded(), 4);
    }
}

TEST(VideoDecoder, LeavingKeyFramesOnlyDecodesEveryPictureAgain) {
    VideoDecoder decoder(1);
    decoder.SetKeyFramesOnly(true);
    EXPECT_EQ(Decode(decoder, 0, 30, false), Range(0, 30, 25));
    decoder.SetKeyFramesOnly(false);
    EXPECT_EQ(Decode(decoder, 50, 55), Range(50, 55));
}

// After a flush the first picture out is the one of the key frame sent
// next, never one still inside the decoder from before.
TEST(VideoDecoder, FlushForgetsWhatWasSentBeforeASeek) {
    for (int threads : {1, 2}) {
        VideoDecoder decoder(threads);
        Decode(decoder, 0, 37, false);
        decoder.Flush();
        const std::vector<int> after = Decode(decoder, 75, 80);
        EXPECT_EQ(after, Range(75, 80)) << threads << " threads";
    }
}

TEST(VideoDecoder, BrokenPacketIsSkippedAndDecodingGoesOn) {
    VideoDecoder decoder(1);
    zentho::AVPacketPtr broken = zentho::NewPacket();
    ASSERT_EQ(av_new_packet(broken.get(), 64), 0);
    for (int i = 0; i < 64; ++i) broken->data[i] = static_cast<uint8_t>(i * 37 + 11);
    broken->flags |= AV_PKT_FLAG_KEY;
    decoder.Send(*broken);
    AVFramePtr picture;
    while (decoder.Receive(picture)) {
    }
    EXPECT_EQ(Decode(decoder, 25, 30), Range(25, 30));
}

// Streams as recorders store them: each packet at its decoding slot's time.
constexpr int kStoredPictures = 150;

const std::vector<mediastreams::EncodedPicture>& WithoutBPictures() {
    return mediastreams::NumberedH264Pictures(kStoredPictures);
}
const std::vector<mediastreams::EncodedPicture>& WithBPictures() {
    return playbacktest::BPicturePictures(kStoredPictures, {}, testsupport::HomeRoot() + "/");
}

struct PictureOut {
    int number;
    int64_t time;
    bool operator==(const PictureOut&) const = default;
};
void PrintTo(const PictureOut& out, std::ostream* os) { *os << out.number << "@" << out.time; }

// Sends `pictures` (decoding order) with pts = slot, one slot each, and a
// packet holding no picture (an access unit delimiter) in slot `silentSlot`
// when it is not -1; every picture out.
std::vector<PictureOut> DecodeStored(const std::vector<mediastreams::EncodedPicture>& pictures, int threads,
                                     int silentSlot = -1) {
    VideoDecoder decoder(threads);
    std::vector<PictureOut> out;
    auto send = [&](const std::vector<uint8_t>& bytes, bool key, int64_t slot) {
        zentho::AVPacketPtr packet = zentho::NewPacket();
        av_new_packet(packet.get(), static_cast<int>(bytes.size()));
        std::memcpy(packet->data, bytes.data(), bytes.size());
        packet->pts = slot;
        packet->dts = slot;
        if (key) packet->flags |= AV_PKT_FLAG_KEY;
        decoder.Send(*packet);  // the delimiter, or the packet after it, reports an error
        AVFramePtr picture;
        while (decoder.Receive(picture)) out.push_back({mediatest::NumberOf(*picture), picture->pts});
    };
    int64_t slot = 0;
    for (const mediastreams::EncodedPicture& picture : pictures) {
        if (slot == silentSlot) send({0, 0, 0, 1, 0x09, 0xf0}, false, slot++);
        send(picture.bytes, picture.keyFrame, slot++);
    }
    decoder.SendEnd();
    AVFramePtr picture;
    while (decoder.Receive(picture)) out.push_back({mediatest::NumberOf(*picture), picture->pts});
    return out;
}

// The n-th picture shown takes the n-th time, whichever order the pictures
// were decoded in; a packet that gives no picture takes no picture's time.
TEST(VideoDecoder, EveryPictureComesOutAtItsPresentationTime) {
    constexpr int kSilentSlot = 10;
    for (const bool bPictures : {false, true}) {
        for (const int threads : {1, 2}) {
            for (const int silentSlot : {-1, kSilentSlot}) {
                SCOPED_TRACE(testing::Message() << (bPictures ? "B-pictures, " : "no B-pictures, ") << threads
                                                << " threads, silent slot " << silentSlot);
                std::vector<PictureOut> expected;
                for (int number = 0; number < kStoredPictures; ++number)
                    expected.push_back({number, number + (silentSlot >= 0 && number >= silentSlot ? 1 : 0)});
                EXPECT_EQ(DecodeStored(bPictures ? WithBPictures() : WithoutBPictures(), threads, silentSlot),
                          expected);
            }
        }
    }
}

}  // namespace
