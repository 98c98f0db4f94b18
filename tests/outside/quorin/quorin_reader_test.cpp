// The .krv reader through its seven calls, on files written by KrvWriter.
#include <cstring>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "outside/quorin/krv_reader.h"
#include "tests/outside/quorin/quorin_test_support.h"

namespace {

using namespace quorintest;
using krvfixtures::kBaseUs;
using krvfixtures::kFrameUs;

// Payload size of one oversized frame. The small-buffer test finds it as channel 1's key frame 20
// frames after the base.
constexpr size_t kBigFrame = 600000;

// Thirty frames per channel with one big frame among them; finished decides whether the reader
// finds a usable index or has to scan.
krvfixtures::RecordingPlan BigFramePlan(bool finished) {
    krvfixtures::RecordingPlan plan = krvfixtures::FourChannelPlan(30);
    plan.bigFrameBytes = kBigFrame;
    plan.finished = finished;
    return plan;
}

// Asks for 18 channel numbers, from -1 to 16, so one lies below and one above the valid 0 to 15.
// Refusals are collected too, since both kinds of file must refuse alike.
std::vector<av_attr_s> VideoAnswers(KrvReader* handle) {
    std::vector<av_attr_s> answers;
    for (int channel = -1; channel <= 16; ++channel) {
        av_attr_s attributes{};
        // Keeps the low byte of the result code inside the struct, so that one memcmp over the
        // answers compares codes and attributes together. It is stored after the call has filled
        // the struct.
        attributes.reserved24[0] = static_cast<uint8_t>(KRV_Set_Video(handle, &attributes, channel));
        answers.push_back(attributes);
    }
    return answers;
}

TEST(QuorinReader, AFourChannelFileReadsBackRecordForRecordFinishedOrNot) {
    const std::string folder = FreshFolder("readback");
    // Entry 0 comes from the finished file and entry 1 from the unfinished one, in the order of
    // the loop.
    std::vector<std::vector<av_attr_s>> answers;
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "finished" : "unfinished");
        const std::string path = folder + (finished ? "finished.krv" : "unfinished.krv");
        const auto written = krvfixtures::BuildKrvRecording(path, BigFramePlan(finished));
        std::unique_ptr<KrvReader> reader;
        ASSERT_EQ(KrvReader::Open(path.c_str(), reader), 0);
        // The finished file is read through its index and the unfinished one by a scan; everything
        // checked after this must not depend on which it was.
        EXPECT_EQ(reader->UsedIndex(), finished);

        KrvReader* handle = OpenOrFail(path);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(ReadAll(handle), FromWritten(written));
        answers.push_back(VideoAnswers(handle));
        av_attr_s attributes{};
        ASSERT_EQ(KRV_Set_Video(handle, &attributes, 2), 0);
        EXPECT_EQ(attributes.firstPts, kBaseUs);
        // Measured from the first frame's time to the last one's: 30 frames have 29 steps between
        // them, and at 40 ms a step that is 1160 ms.
        EXPECT_EQ(attributes.duration, 29 * kFrameUs);
        EXPECT_EQ(attributes.width, 352u);
        // Frames per second times 1000: 40 ms a frame is 25 per second.
        EXPECT_EQ(attributes.frameRateMilli, 25000u);
        // A valid channel number that this recording does not contain, which gives a different
        // code from a number out of range.
        EXPECT_EQ(KRV_Set_Video(handle, &attributes, 4), KRV_E_CHANNEL);
        // Reading again from the start gives the same records.
        EXPECT_EQ(KRV_Seek_First(handle, 0), 0);
        EXPECT_EQ(ReadAll(handle).size(), written.size());
        EXPECT_EQ(KRV_CloseFile(handle), 0);
    }
    // Compares raw bytes, so reserved fields count as well, over the 18 answers of each file.
    EXPECT_EQ(memcmp(answers[0].data(), answers[1].data(), answers[0].size() * sizeof(av_attr_s)), 0);
}

TEST(QuorinReader, TheHeaderIsCopiedUpToTheCapacity) {
    const std::string path = FreshFolder("header") + "h.krv";
    krvfixtures::BuildKrvRecording(path, krvfixtures::FourChannelPlan(10));
    const std::vector<uint8_t> file = ReadBytes(path);
    KrvReader* handle = OpenOrFail(path);
    ASSERT_NE(handle, nullptr);
    for (const unsigned int capacity : {0u, 100u, 2048u, 4096u}) {
        SCOPED_TRACE(capacity);
        // Filled with a marker byte, so that a write past the stated capacity shows.
        std::vector<uint8_t> buffer(4096, 0xEE);
        // Goes in as the buffer's capacity and comes back as the number of bytes copied.
        unsigned int size = capacity;
        ASSERT_EQ(KRV_ReadHeader(handle, buffer.data(), &size), 0);
        // A capacity of 100 yields 100 bytes, while 4096 yields 2048, the whole header. A short
        // buffer is no error here, unlike in KRV_ReadFrame.
        const unsigned int expected = std::min(capacity, 2048u);
        EXPECT_EQ(size, expected);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + expected, file.begin()));
        // The first byte after the copy must still hold the marker. The index is at most 2048,
        // well inside the 4096 bytes.
        EXPECT_EQ(buffer[expected], 0xEE);
    }
    KRV_CloseFile(handle);
}

TEST(QuorinReader, ASeekStartsAtTheChannelsLastKeyFrameAtOrBeforeTheTime) {
    // Channel 0 from the base, channel 2 a second later; GOP 10 (400 ms).
    krvfixtures::RecordingPlan plan;
    // Channel 0 has 50 frames, so its key frames are at frames 0, 10, 20, 30 and 40. Channel 2
    // starts 1000000 us later, which is 25 frames of 40 ms.
    plan.channels = {{0, 50, kBaseUs, true, true}, {2, 40, kBaseUs + 1000000, false, false}};
    const std::string path = FreshFolder("seek") + "s.krv";
    krvfixtures::BuildKrvRecording(path, plan);
    struct Case {
        const char* what;
        int channel;
        uint64_t time;
        uint64_t keyFrame;
    };
    // Frame 29 lies between the key frames 20 and 30, so the seek goes back to 20. A time before a
    // channel's first key frame goes forward to that one instead: channel 2 sought at frame 10
    // lands on its start at frame 25.
    const Case cases[] = {
        {"before the first key frame", 0, 0, kBaseUs},
        {"on a key frame", 0, kBaseUs + 20 * kFrameUs, kBaseUs + 20 * kFrameUs},
        {"between key frames", 0, kBaseUs + 29 * kFrameUs, kBaseUs + 20 * kFrameUs},
        {"after the last", 0, kBaseUs + 3600000000ull, kBaseUs + 40 * kFrameUs},
        {"second channel, before it starts", 2, kBaseUs + 10 * kFrameUs, kBaseUs + 1000000},
        {"second channel, between", 2, kBaseUs + 1000000 + 15 * kFrameUs, kBaseUs + 1000000 + 10 * kFrameUs},
    };
    // The same seeks must give the same answers from the index and from a scan.
    for (const bool finished : {true, false}) {
        plan.finished = finished;
        krvfixtures::BuildKrvRecording(path, plan);
        KrvReader* handle = OpenOrFail(path);
        ASSERT_NE(handle, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (finished ? ", finished" : ", unfinished"));
            // The cases share one handle and jump both back and forth, so a seek must not depend
            // on where the previous read stopped.
            ASSERT_EQ(KRV_Seek_FirstIFrame(handle, c.channel, c.time), 0);
            std::vector<uint8_t> buffer(1 << 20);
            unsigned int size = static_cast<unsigned int>(buffer.size());
            int channel = -1, type = -1;
            uint64_t pts = 0;
            ASSERT_EQ(KRV_ReadFrame(handle, buffer.data(), &size, &channel, &type, &pts, nullptr), 0);
            EXPECT_EQ(channel, c.channel);
            EXPECT_EQ(type, KRV_TYPE_KEY_VIDEO);
            EXPECT_EQ(pts, c.keyFrame);
        }
        // Channel 1 is a valid number without records in this file, whereas 16 is outside the
        // range; the two get different codes.
        EXPECT_EQ(KRV_Seek_FirstIFrame(handle, 1, kBaseUs), KRV_E_CHANNEL);
        EXPECT_EQ(KRV_Seek_FirstIFrame(handle, 16, kBaseUs), KRV_E_ARGUMENT);
        KRV_CloseFile(handle);
    }
}

TEST(QuorinReader, ATooSmallBufferTellsTheSizeAndKeepsThePosition) {
    const std::string path = FreshFolder("small") + "b.krv";
    const auto written = krvfixtures::BuildKrvRecording(path, BigFramePlan(true));
    KrvReader* handle = OpenOrFail(path);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(KRV_Seek_FirstIFrame(handle, 1, kBaseUs + 20 * kFrameUs), 0);
    std::vector<uint8_t> buffer(kBigFrame);
    // The call goes by this stated capacity, not by the vector's real size, so 100 makes the
    // buffer too small.
    unsigned int size = 100;
    int channel = -1, type = -1;
    uint64_t pts = 0;
    ASSERT_EQ(KRV_ReadFrame(handle, buffer.data(), &size, &channel, &type, &pts, nullptr), KRV_E_TOO_SMALL);
    // On KRV_E_TOO_SMALL the size comes back as the length needed, which the caller can use for
    // the next try.
    EXPECT_EQ(size, kBigFrame);
    size = static_cast<unsigned int>(buffer.size());
    // No seek in between: the refused read must have left the position on the same record. The
    // buffer now fits exactly, without a byte to spare.
    ASSERT_EQ(KRV_ReadFrame(handle, buffer.data(), &size, &channel, &type, &pts, nullptr), 0);
    EXPECT_EQ(size, kBigFrame);
    EXPECT_EQ(channel, 1);
    EXPECT_EQ(pts, kBaseUs + 20 * kFrameUs);
    KRV_CloseFile(handle);
}

TEST(QuorinReader, CallsRefuseBadArguments) {
    // Non-null junk, so the check for null shows that a failed open writes the handle.
    KrvReader* handle = reinterpret_cast<KrvReader*>(1);
    EXPECT_EQ(KRV_OpenFile(&handle, "/nonexistent/x.krv", 0), KRV_E_OPEN);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(KRV_OpenFile(nullptr, "/x", 0), KRV_E_ARGUMENT);
    // A directory exists but is no readable file, and counts as an open error, not as a format
    // error.
    EXPECT_EQ(KRV_OpenFile(&handle, "/", 0), KRV_E_OPEN);
    EXPECT_EQ(KRV_CloseFile(nullptr), KRV_E_ARGUMENT);
    EXPECT_EQ(KRV_Seek_First(nullptr, 0), KRV_E_ARGUMENT);
    unsigned int size = 0;
    EXPECT_EQ(KRV_ReadHeader(nullptr, nullptr, &size), KRV_E_ARGUMENT);
}

TEST(QuorinReader, TwoThreadsOnTwoHandlesReadAlike) {
    const std::string path = FreshFolder("threads") + "t.krv";
    const auto written = krvfixtures::BuildKrvRecording(path, krvfixtures::FourChannelPlan(30));
    // One slot per thread, written by that thread alone and read after the joins, so no lock is
    // needed.
    std::vector<ReadRecord> results[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop goes on changing it; the path and
        // results are captured by reference and outlive the threads.
        threads[i] = std::thread([&, i] {
            KrvReader* handle = nullptr;
            // Leaves this thread's result empty, which the comparison after the join then reports.
            if (KRV_OpenFile(&handle, path.c_str(), 0) != 0) return;
            for (int pass = 0; pass < 3; ++pass) {
                KRV_Seek_First(handle, 0);
                // Each pass replaces the one before, so the final check sees the third read after
                // two rewinds.
                results[i] = ReadAll(handle);
            }
            KRV_CloseFile(handle);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(results[0], FromWritten(written));
    EXPECT_EQ(results[1], FromWritten(written));
}

}  // namespace
