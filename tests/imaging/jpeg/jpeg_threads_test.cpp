// Codecs from several threads: a locked codec shared by four, the codec-free
// BGR decode on eight at once, and unlocked codecs one per thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/imaging/jpeg/jpeg_test_codec.h"

namespace imvextest {
namespace {

constexpr int kRounds = 25;

struct Expected {
    Picture picture{48, 32, 4};
    Bytes jpeg;
    std::vector<uint8_t> decoded;
};

// Each thread's picture with the stream and pixels a codec gives when used
// alone.
std::vector<Expected> Reference(int count) {
    std::vector<Expected> expected(count);
    Codec codec = MakeCodec(32);
    for (int i = 0; i < count; ++i) {
        expected[i].picture.Fill(i % 2 ? Pattern::Noise : Pattern::AlphaRamp, 40 + i);
        expected[i].jpeg = Encode(Jpeg_EncodeWhole, codec.get(), expected[i].picture, 60 + 5 * i);
        Picture out(48, 32, 4);
        Decode(Jpeg_DecodeWhole, codec.get(), expected[i].jpeg, out);
        expected[i].decoded = out.Packed();
    }
    return expected;
}

// Encodes its own picture and decodes its own stream over and over; counts
// wrong results. Encoded bytes lie in the codec's one work buffer, which the
// next encode of any thread reuses: a shared codec's threads can check only
// the size they are told.
void Work(JpegCodec* codec, const Expected& expected, int index, bool ownCodec, std::atomic<int>& wrong) {
    for (int round = 0; round < kRounds; ++round) {
        uint8_t* jpeg = nullptr;
        int32_t size = 0;
        const Picture& in = expected.picture;
        if (Jpeg_EncodeWhole(codec, in.Pixels(), in.Pitch(), 48, 32, &jpeg, &size, 60 + 5 * index) != 1 ||
            size != int32_t(expected.jpeg.size()) || (ownCodec && Bytes(jpeg, jpeg + size) != expected.jpeg))
            ++wrong;
        Picture out(48, 32, 4);
        if (Decode(Jpeg_DecodeWhole, codec, expected.jpeg, out) != 1 || out.Packed() != expected.decoded) ++wrong;
    }
}

TEST(ImvexJpegThreads, ALockedCodecSharedByFourThreadsGivesEachItsOwnResult) {
    const std::vector<Expected> expected = Reference(4);
    Codec shared = MakeCodec(32, true);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(Work, shared.get(), std::cref(expected[i]), i, false, std::ref(wrong));
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(ImvexJpegThreads, UnlockedCodecsWorkOnePerThread) {
    const std::vector<Expected> expected = Reference(4);
    std::vector<Codec> codecs;
    for (int i = 0; i < 4; ++i) codecs.push_back(MakeCodec(32));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(Work, codecs[i].get(), std::cref(expected[i]), i, true, std::ref(wrong));
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(ImvexJpegThreads, TheBgrDecodeRunsOnEightThreadsAtOnce) {
    Codec codec = MakeCodec(32);
    Picture picture(64, 48, 4);
    picture.Fill(Pattern::Edges);
    const Bytes jpeg = Encode(Jpeg_EncodeBGRX, codec.get(), picture, 85);
    Picture reference(64, 48, 3);
    ASSERT_EQ(Decode(Jpeg_DecodeBGR, nullptr, jpeg, reference), 1);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                Picture out(64, 48, 3);
                if (Decode(Jpeg_DecodeBGR, nullptr, jpeg, out) != 1 || out.Packed() != reference.Packed()) ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace imvextest
