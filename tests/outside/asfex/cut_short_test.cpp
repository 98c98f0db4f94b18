// Recordings cut short: a writer that never finished, and finished files cut
// inside a packet or inside a key frame spread over several packets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/outside/asfex/asf_file_bytes.h"
#include "tests/outside/asfex/asf_test_files.h"

namespace asftest {
namespace {

// Every frame of the file, then the end, again on a later call.
void ExpectFramesThenEnd(AsfReader* reader, const std::vector<ReadFrame>& expected) {
    EXPECT_EQ(ReadRest(reader), expected);
    AsfFrame frame{};
    EXPECT_EQ(ASF_ReadFrame(reader, &frame), ASF_E_EOF);
}

// The complete key frames of `frames`, in order.
std::vector<ReadFrame> KeyFrames(const std::vector<ReadFrame>& frames, int videoStream) {
    std::vector<ReadFrame> keys;
    for (const ReadFrame& frame : frames)
        if (frame.stream == videoStream && frame.keyFrame) keys.push_back(frame);
    return keys;
}

// Seeks and steps reach the complete key frames only.
void ExpectSeeksAndSteps(AsfReader* reader, const std::vector<ReadFrame>& keys, int videoStream) {
    ASSERT_GE(keys.size(), 3u);
    AsfFrame frame{};
    ASSERT_EQ(ASF_SeekFrame(reader, videoStream, keys[1].timeMs + 1, 0), 0);
    EXPECT_EQ(TakeFrame(ASF_ReadFrame(reader, &frame), frame), keys[1]);
    EXPECT_EQ(TakeFrame(ASF_ForwardIFrame(reader, &frame), frame), keys[2]);
    EXPECT_EQ(TakeFrame(ASF_BackwardIFrame(reader, &frame), frame), keys[1]);

    ASSERT_EQ(ASF_SeekFrame(reader, 0, UINT32_MAX, 0), 0);
    EXPECT_EQ(TakeFrame(ASF_ReadFrame(reader, &frame), frame), keys.back());
    EXPECT_EQ(ASF_ForwardIFrame(reader, &frame), ASF_E_EOF);
    ASSERT_EQ(ASF_SeekEnd(reader), 0);
    EXPECT_EQ(TakeFrame(ASF_BackwardIFrame(reader, &frame), frame), keys.back());
}

// Writes video frames larger than a packet and exits at once, without
// ending the file, after the first frame that made the library write data
// beyond `bytes`. Every frame before that one is then on disk whole, and that
// one is not. Exits with the number of frames written.
[[noreturn]] void WriteUntilTheFileHolds(const std::string& folder, off_t bytes,
                                         const std::vector<Frame>& frames) {
    AsfWriter* writer = nullptr;
    int stream = 0;
    const AsfVideoParams video{0, 320, 240, 0, 0, 25, 0, 0};
    if (ASF_CreateWriter(&writer, (folder + "target.asf").c_str()) != 0 ||
        ASF_SetVideoStreamParams(writer, &stream, &video) != 0)
        _exit(255);
    const std::string temporary = folder + FolderEntries(folder).at(0);
    for (size_t i = 0; i < frames.size() && i < 200; ++i) {
        const Frame& frame = frames[i];
        if (ASF_WriteFrame(writer, stream, frame.timeMs, frame.bytes.data(),
                           static_cast<uint32_t>(frame.bytes.size()), frame.keyFrame) != 0)
            _exit(255);
        struct stat st {};
        if (stat(temporary.c_str(), &st) == 0 && st.st_size > bytes) _exit(static_cast<int>(i + 1));
    }
    _exit(255);
}

TEST(AsfCutShortTest, AWriterThatNeverFinishedLeavesAReadableTemporaryFile) {
    const std::string folder = FreshFolder("never_finished");
    std::vector<Frame> frames;
    for (int i = 0; i < 200; ++i)
        frames.push_back(Frame{Kind::Video, int64_t{40} * i,
                               DistinctBytes(i, i % 5 == 0 ? 9000 : 5000), i % 5 == 0});

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) WriteUntilTheFileHolds(folder, 150000, frames);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int written = WEXITSTATUS(status);
    ASSERT_GT(written, 10);
    ASSERT_LT(written, 200);

    const std::vector<std::string> entries = FolderEntries(folder);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0], "target.asf");
    AsfReader* reader = nullptr;
    ASSERT_EQ(ASF_CreateReader(&reader, (folder + entries[0]).c_str()), 0);
    AsfFileInfo info{};
    ASSERT_EQ(ASF_ReadFileInfo(reader, &info), 0);
    EXPECT_EQ(info.durationHours + info.durationMinutes + info.durationSeconds, 0);

    StreamNumbers streams;
    streams.video = info.videoStream;
    const std::vector<Frame> complete(frames.begin(), frames.begin() + (written - 1));
    const std::vector<ReadFrame> expected = Expected(complete, streams);
    ExpectFramesThenEnd(reader, expected);
    ExpectSeeksAndSteps(reader, KeyFrames(expected, info.videoStream), info.videoStream);
    ASF_DestroyReader(reader);
}

class AsfCutCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshFolder("cut_copy");
        frames_ = SyntheticRecording(60, 10, 9000, 1500);
        streams_ = WriteFile(folder_ + "whole.asf", StreamSetup{}, frames_);
        file_ = ReadBytes(folder_ + "whole.asf");
    }

    // Where `length` bytes of the frame from `from` on lie in the file, if
    // they lie there in one piece.
    std::optional<size_t> Find(const Frame& frame, size_t from, size_t length) const {
        const auto begin = frame.bytes.begin() + static_cast<std::ptrdiff_t>(from);
        const auto at = std::search(file_.begin(), file_.end(), begin,
                                    begin + static_cast<std::ptrdiff_t>(length));
        if (at == file_.end()) return std::nullopt;
        return static_cast<size_t>(at - file_.begin());
    }

    // Reads a copy of the file cut after `length` bytes: exactly the first
    // `complete` frames written, then seeks and steps among them.
    void ExpectCutReads(size_t length, size_t complete) {
        const std::string path = folder_ + "cut.asf";
        WriteBytes(path, Bytes(file_.begin(), file_.begin() + static_cast<std::ptrdiff_t>(length)));
        AsfReader* reader = nullptr;
        ASSERT_EQ(ASF_CreateReader(&reader, path.c_str()), 0);
        const std::vector<ReadFrame> expected =
            Expected(std::vector<Frame>(frames_.begin(), frames_.begin() + complete), streams_);
        ExpectFramesThenEnd(reader, expected);
        ExpectSeeksAndSteps(reader, KeyFrames(expected, streams_.video), streams_.video);
        ASF_DestroyReader(reader);
    }

    std::string folder_;
    std::vector<Frame> frames_;
    StreamNumbers streams_;
    Bytes file_;
};

TEST_F(AsfCutCopyTest, CutInsideAPacketKeepsTheFramesBeforeTheCut) {
    // The cut falls right behind an audio frame that lies whole in the middle of a packet.
    const size_t firstPacket = FirstPacketOffset(file_);
    for (size_t i = frames_.size() / 2; i < frames_.size(); ++i) {
        if (frames_[i].kind != Kind::Audio) continue;
        const std::optional<size_t> at = Find(frames_[i], 0, frames_[i].bytes.size());
        if (!at) continue;
        const size_t cut = *at + frames_[i].bytes.size();
        if ((cut - firstPacket) % ASF_PACKET_SIZE == 0) continue;
        ExpectCutReads(cut, i + 1);
        return;
    }
    FAIL() << "no audio frame lies whole inside a packet";
}

TEST_F(AsfCutCopyTest, CutInsideAKeyFrameDropsIt) {
    for (size_t i = frames_.size() / 2; i < frames_.size(); ++i) {
        const Frame& frame = frames_[i];
        if (!frame.keyFrame) continue;
        ASSERT_GT(frame.bytes.size(), 2 * ASF_PACKET_SIZE);
        // A piece of the key frame's middle: the cut leaves its first fragments in the file.
        for (size_t from = frame.bytes.size() / 2; from < frame.bytes.size() - 16; from += 16) {
            if (const std::optional<size_t> at = Find(frame, from, 16)) {
                ExpectCutReads(*at + 8, i);
                return;
            }
        }
    }
    FAIL() << "no key frame found in the file";
}

}  // namespace
}  // namespace asftest
