#include "outside/zentho/video_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/outside/zentho_media/media_test_support.h"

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

}  // namespace
