// Files written through each library's AW_ calls read back through its AR_
// calls: every frame's type, key flag, time and bytes, the header record,
// the key-frame steps and seeks, and the duration.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/outside/aviro/aviro_test_support.h"

namespace avitest {
namespace {

using avifixture::AviFrameSpec;
using avifixture::kStartUs;

// Runs the same four checks against both libraries, each given by its name, the variant code its
// header record must report and the tag its files must carry. Before each test the fixture writes
// a fresh recording and opens it with the same library. The reader's position carries over from
// call to call, so the order of reads, steps and seeks within a test matters: an expected frame
// depends on where the call before it left the reader.
struct LibraryCase {
    const char* library;
    uint32_t variantCode;
    const char* tag;
};
const LibraryCase kLibraries[] = {{"Aviro", 0, "qel3"}, {"Aviro_Normal", 1, "qel2"}};

// At 40 ms a picture and a key frame every tenth, 60 pictures put the last key frame at picture
// 50. The seek times and durations expected below are worked out from this count and must change
// with it.
constexpr int kPictures = 60;

std::vector<uint8_t> Head() {
    avifixture::AviHeadSpec spec;
    spec.length = 317;
    spec.gps = true;
    spec.inputNames = {"door", "brake"};
    return avifixture::BuildAviHead(spec);
}

class LibraryRoundTripTest : public ::testing::TestWithParam<LibraryCase> {
protected:
    void SetUp() override {
        api_ = &Library(GetParam().library);
        path_ = FreshPath("I20160305-101500P1N110.avi");
        frames_ = avifixture::StandardAviFrames(kPictures);
        ASSERT_EQ(WriteThroughLibrary(*api_, path_, Head(), frames_), 0);
        reader_ = api_->openFile(path_.c_str());
        ASSERT_NE(reader_, nullptr);
    }
    // GoogleTest calls this even when an assertion in SetUp failed, and then there may be no
    // reader to close.
    void TearDown() override {
        if (reader_ != nullptr) api_->closeFile(reader_);
    }

    // Reads the next frame; its type and time.
    std::pair<int, uint64_t> Next(int (*step)(AviroReader*, uint8_t*, uint32_t, int*, int*, uint64_t*, uint64_t*)) {
        int type = -1, key = 0;
        uint64_t time = 0, check = 0;
        const int length = step(reader_, buffer_.data(), static_cast<uint32_t>(buffer_.size()), &type, &key, &time,
                                &check);
        // A step that returns zero or less gives type -1, so after an expected failure the tests
        // compare the type and ignore the time.
        return {length > 0 ? type : -1, time};
    }

    AviroApi* api_ = nullptr;
    std::string path_;
    std::vector<AviFrameSpec> frames_;
    AviroReader* reader_ = nullptr;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(512000);
};

// A frame that is not video comes back with the time of the last video frame before it, not its
// own, so the expected time moves on only at video frames. The header is read first, which puts
// written frame i at i + 1.
TEST_P(LibraryRoundTripTest, EveryFrameReadsBackWithItsTypeKeyTimeAndBytes) {
    const std::vector<ReadFrame> read = ReadAll(*api_, reader_);
    ASSERT_EQ(read.size(), frames_.size() + 1);
    EXPECT_EQ(read[0].type, kAviFrameExtHeader);
    EXPECT_EQ(read[0].bytes, Head());
    uint64_t lastVideoTime = 0;
    for (size_t i = 0; i < frames_.size(); ++i) {
        SCOPED_TRACE(i);
        const AviFrameSpec& written = frames_[i];
        const ReadFrame& frame = read[i + 1];
        if (written.kind == kAviFrameVideo) lastVideoTime = written.time;
        EXPECT_EQ(frame.type, written.kind);
        EXPECT_EQ(frame.key != 0, written.key);
        EXPECT_EQ(frame.time, lastVideoTime);
        EXPECT_EQ(frame.bytes, written.bytes);
    }
    std::string tag(4, '\0');
    FILE* file = fopen(path_.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    fseek(file, 88, SEEK_SET);
    ASSERT_EQ(fread(tag.data(), 1, 4, file), 4u);
    fclose(file);
    EXPECT_EQ(tag, GetParam().tag);
}

TEST_P(LibraryRoundTripTest, TheHeaderRecordIsFilledAndCopiesNoMoreThanItsCapacity) {
    const std::vector<uint8_t> head = Head();
    for (uint32_t capacity : {0u, 268u, 352u}) {
        SCOPED_TRACE(capacity);
        // The 32 bytes past the capacity are a guard. With a 317-byte header, capacities 0, 268
        // and 352 must copy 0, 268 and 317 bytes and leave the rest at 0xEE.
        std::vector<uint8_t> buffer(capacity + 32, 0xEE);
        AviHeaderInfo info;
        // A number the call fails to fill in stays at 0xCC bytes and cannot match by being zero.
        memset(&info, 0xCC, sizeof info);
        ASSERT_EQ(api_->readHeader(reader_, &info, capacity == 0 ? nullptr : buffer.data(), capacity), 0);
        EXPECT_EQ(info.width, 352u);
        EXPECT_EQ(info.height, 288u);
        EXPECT_DOUBLE_EQ(info.frameRate, 25.0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info.codec)), "H264");
        EXPECT_EQ(info.audioChannels, 1u);
        EXPECT_EQ(info.audioSampleRate, 8000u);
        EXPECT_EQ(info.audioBits, 16u);
        EXPECT_EQ(info.audioFormatTag, 69u);
        EXPECT_EQ(info.audioBitRate, 40u);
        EXPECT_EQ(info.extHeaderLength, 317u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.headerBlock), 8), "*Extend*");
        EXPECT_EQ(info.durationSeconds, 2u);  // key frames 0 to 50: 2 s apart
        EXPECT_EQ(info.variantCode, GetParam().variantCode);
        const size_t copied = std::min<size_t>(capacity, head.size());
        EXPECT_TRUE(std::equal(head.begin(), head.begin() + copied, buffer.begin()));
        for (size_t i = copied; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
    }
}

TEST_P(LibraryRoundTripTest, SeeksAndKeyFrameStepsFollowTheKeyIndex) {
    const uint64_t key30 = kStartUs + 1200000, key40 = kStartUs + 1600000, key50 = kStartUs + 2000000;
    uint64_t found = 0;
    // 1.5 s is closer to key frame 40 at 1.6 s than to 30 at 1.2 s, yet 30 is expected: a seek
    // takes the last key frame at or before the time, not the nearest.
    ASSERT_EQ(api_->seekIFrame(reader_, kStartUs + 1500000, &found), 0);
    EXPECT_EQ(found, key30);
    EXPECT_EQ(Next(api_->readFrame), std::make_pair(0, key30));
    EXPECT_EQ(Next(api_->forwardIFrame), std::make_pair(0, key40));
    EXPECT_EQ(Next(api_->backwardIFrame), std::make_pair(0, key30));
    // A time before the first key frame gives the first one instead of failing, and one past the
    // end gives the last.
    ASSERT_EQ(api_->seekIFrame(reader_, kStartUs - 1, &found), 0);
    EXPECT_EQ(found, kStartUs);
    ASSERT_EQ(api_->seekIFrame(reader_, UINT64_MAX, &found), 0);
    EXPECT_EQ(found, key50);
    EXPECT_EQ(Next(api_->readFrame), std::make_pair(0, key50));
    // No key frame behind the last: nothing, and reading goes on after it.
    EXPECT_EQ(Next(api_->forwardIFrame).first, -1);
    // Type 1 with the time of picture 50 is the audio after that picture, so the failed step did
    // not move the reader.
    EXPECT_EQ(Next(api_->readFrame), std::make_pair(1, key50));
    ASSERT_EQ(api_->seekFirstIFrame(reader_), 0);
    EXPECT_EQ(Next(api_->backwardIFrame).first, -1);
    EXPECT_EQ(Next(api_->readFrame), std::make_pair(0, kStartUs));
    // 59 intervals and one more: 2.4 s.
    EXPECT_EQ(api_->totalTime(reader_), 2);
}

TEST_P(LibraryRoundTripTest, AFrameLargerThanTheBufferIsReportedAndNotConsumed) {
    ASSERT_EQ(api_->seekFirstIFrame(reader_), 0);
    int type = -1, key = 0;
    uint64_t time = 0, check = 0;
    // With too little room the call returns the size it needs and leaves the type at -1. Reading
    // again with exactly that size must give the same first frame.
    const int needed = api_->readFrame(reader_, buffer_.data(), 16, &type, &key, &time, &check);
    ASSERT_GT(needed, 16);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(api_->readFrame(reader_, buffer_.data(), static_cast<uint32_t>(needed), &type, &key, &time, &check),
              needed);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(time, kStartUs);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryRoundTripTest, ::testing::ValuesIn(kLibraries),
                         [](const auto& info) { return std::string(info.param.library); });

}  // namespace
}  // namespace avitest
