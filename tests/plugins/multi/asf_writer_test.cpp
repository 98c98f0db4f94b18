// The .264 writer: a recorder file read through the module and written back
// through its writing exports as the engine does (information frames
// re-encoded into the recorder's layout), audio split by the rate rule,
// refused frames and blocks, a full disk and a writer never closed.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media_source/recorder_info_block.h"
#include "plugins/multi/file_asf_write.h"
#include "tests/plugins/multi/multi_test_support.h"
#include "tests/support/test_time.h"

namespace multitest {
namespace {

using multifixture::RecorderHeaderSpec;

// Drives the recording writer mostly through the module's exports: a writer is opened, given its
// video and audio parameters and the head block, fed frames one by one and closed, and only then
// is the result opened again and compared with what went in. The fixture lays down a recording of
// 60 pictures before each test, which serves as source where a test needs one. Two tests use the
// writer class directly, to reach its return values and its destructor. The last test runs the
// writer in a child process, because the file size limit it sets would otherwise bind the whole
// test program.
constexpr char kSourceName[] = "H20160305-101500P1N110.264";
constexpr char kOutputName[] = "H20160305-101500P2N110.264";

// Hidden names are listed too, so a temporary file with a leading dot would not escape the tests
// that expect an empty folder. The listing is read line by line, one name to a line, and an empty
// folder gives an empty vector.
std::vector<std::string> FolderNames(const std::string& folder) {
    int status = 0;
    std::istringstream listing(RunCommand("ls -A '" + folder + "'", &status));
    std::vector<std::string> names;
    for (std::string name; std::getline(listing, name);) names.push_back(name);
    return names;
}

// These values come back in the round trip test, which expects 352 by 288 at 25 pictures a second
// from the reopened copy; change both together. The structure is zeroed first, so fields not set
// here reach the writer as 0.
ZIDERO_VIDEO_PARAM VideoParam() {
    ZIDERO_VIDEO_PARAM video{};
    video.width = 352;
    video.height = 288;
    video.frameRate = 25;
    strcpy(video.codec, "H264");
    return video;
}

// One channel, 8000 samples and 16 bits are the three audio values the round trip test reads back
// from the copy.
ZIDERO_AUDIO_PARAM AudioParam() {
    ZIDERO_AUDIO_PARAM audio{};
    audio.channels = 1;
    audio.sampleRate = 8000;
    audio.bitsPerSample = 16;
    audio.audioType = ZIDERO_AUDIO_TYPE_G726;
    return audio;
}

// What the engine hands the writer for a frame it read: information frames
// in the recorder's layout, the time in milliseconds from the start.
int WriteAsTheEngineDoes(void* writer, const FrameCopy& frame, int audioRate, int blockSize) {
    // The result is the writer's own, except for -1 when an information frame cannot be
    // re-encoded. That keeps such a failure apart from the writer's 1, which the full disk test
    // takes as the sign of a refused frame.
    ZIDERO_FRAME out{};
    // This local copy backs the frame's data pointer, so it has to live until the write call
    // returns. It also leaves the caller's frame untouched when an information frame is replaced
    // by its re-encoded block.
    std::vector<uint8_t> bytes = frame.bytes;
    if (frame.type == ZIDERO_FRAME_INFO) {
        std::vector<uint8_t> block;
        if (!EncodeRecorderInfoBlock(frame.bytes.data(), frame.bytes.size(), RecorderUnits::Inverted, block)) return -1;
        bytes = block;
    }
    out.pts = frame.pts;
    out.type = frame.type;
    out.data = bytes.data();
    out.size = static_cast<uint32_t>(bytes.size());
    // The frame's time is in microseconds and the last argument in milliseconds: a frame at 40000
    // is written at 40.
    return Module().ZIDERO_WriteFileWriteFrame(writer, &out, audioRate, blockSize,
                                               static_cast<int32_t>(frame.pts / 1000));
}

class AsfWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshFolder("asf_writer");
        header_.start = testsupport::MakeSystemTime(2016, 3, 5, 10, 15, 0);
        header_.deviceTexts = {"SN-7", "PLATE", "DRIVER", "ROUTE", "Q1"};
        header_.inputNames = std::vector<std::string>{"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT"};
        header_.spareSection = true;
        std::string error;
        // A fatal failure here keeps the test body from running, so no test works on a source that
        // was not written.
        ASSERT_TRUE(Recording(kPictures, header_).Write(folder_ + kSourceName, &error)) << error;
    }

    // Opens a writer with the source's parameters and video head.
    void* BeginOutput(const std::string& path, OpenedFile& source) {
        // The checks are EXPECT and not ASSERT because an ASSERT returns without a value, which a
        // function returning a pointer cannot do. A null writer is therefore handed back by hand,
        // and the caller has to test for it.
        void* writer = Module().ZIDERO_InitWriteFile(path.c_str());
        EXPECT_NE(writer, nullptr);
        if (writer == nullptr) return nullptr;
        const ZIDERO_VIDEO_PARAM video = VideoParam();
        const ZIDERO_AUDIO_PARAM audio = AudioParam();
        EXPECT_EQ(Module().ZIDERO_WriteFileVideoParam(writer, &video, 0), 0);
        EXPECT_EQ(Module().ZIDERO_WriteFileAudioParam(writer, &audio, 0), 0);
        const uint8_t* head = nullptr;
        uint32_t length = 0;
        // The head is asked from the source's handle, so the source must still be open when the
        // output is begun. It has to reach the writer before the first frame.
        EXPECT_EQ(Module().ZIDERO_FEGetVideoHead(source.Handle(), &head, &length), 0);
        EXPECT_EQ(Module().ZIDERO_WriteFileHeadParam(writer, head, length), 0);
        return writer;
    }

    // The recording holds two audio frames of 104 bytes for each picture and three information
    // frames, 183 frames in all. Split into 52-byte blocks, the audio makes 4 * 60 = 240 packets,
    // the number the packet count below relies on.
    static constexpr int kPictures = 60;
    std::string folder_;
    RecorderHeaderSpec header_;
};

TEST_F(AsfWriterTest, ARecordingWrittenBackReadsTheSame) {
    OpenedFile source(folder_ + kSourceName);
    ASSERT_EQ(source.Result(), 0);
    const std::vector<FrameCopy> frames = source.ReadAll();
    const std::string output = folder_ + kOutputName;
    void* writer = BeginOutput(output, source);
    ASSERT_NE(writer, nullptr);
    // No audio rate: 52-byte blocks, two for each 104-byte frame.
    for (const FrameCopy& frame : frames) ASSERT_EQ(WriteAsTheEngineDoes(writer, frame, 0, 52), 0);
    ASSERT_EQ(Module().ZIDERO_WriteFileCloseFile(writer), 0);

    OpenedFile copy(output);
    ASSERT_EQ(copy.Result(), 0);
    ZIDERO_TERMINAL_INFO terminal{};
    ASSERT_EQ(Module().ZIDERO_FEGetTerminalInfo(copy.Handle(), &terminal), 0);
    // The device texts and input names were not given to the writer one by one: they travel inside
    // the head block, so reading them back shows that the block was stored whole.
    EXPECT_STREQ(terminal.texts[0], "SN-7");
    EXPECT_STREQ(terminal.text5, "Q1");
    ZIDERO_IO_NAME names{};
    ASSERT_EQ(Module().ZIDERO_FEGetIOName(copy.Handle(), &names), 0);
    EXPECT_STREQ(names.names[7], "EIGHT");
    EXPECT_EQ(testsupport::SystemTimeText(copy.Info().start), testsupport::SystemTimeText(*header_.start));
    int width = 0, height = 0;
    double rate = 0;
    char codec[ZIDERO_CODEC_TEXT_SIZE] = {};
    ASSERT_EQ(Module().ZIDERO_FEGetVideoParam(copy.Handle(), &width, &height, &rate, codec), 0);
    EXPECT_EQ(width, 352);
    EXPECT_EQ(height, 288);
    EXPECT_EQ(rate, 25.0);
    int audio[5] = {};
    ASSERT_EQ(Module().ZIDERO_FEGetAudioParam(copy.Handle(), &audio[0], &audio[1], &audio[2], &audio[3], &audio[4]), 0);
    EXPECT_EQ(std::vector<int>(audio, audio + 3), (std::vector<int>{1, 8000, 16}));

    // Builds what the copy should hold. A 104-byte audio frame becomes two entries, bytes 0 to 51
    // and 52 to 103, and both keep the time and type of the frame they came from.
    std::vector<FrameCopy> expected;
    for (const FrameCopy& frame : frames) {
        if (frame.type != ZIDERO_FRAME_AUDIO) {
            expected.push_back(frame);
            continue;
        }
        for (size_t at = 0; at < 104; at += 52) {
            FrameCopy half = frame;
            half.bytes.assign(frame.bytes.begin() + at, frame.bytes.begin() + at + 52);
            expected.push_back(half);
        }
    }
    const std::vector<FrameCopy> read = copy.ReadAll();
    // Equal sizes are required here, since the loop below uses one index for both lists.
    ASSERT_EQ(read.size(), expected.size());
    int infoFrames = 0;
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].type, expected[i].type);
        EXPECT_EQ(read[i].pts, expected[i].pts);
        if (read[i].type != ZIDERO_FRAME_INFO) {
            EXPECT_EQ(read[i].bytes, expected[i].bytes);
            continue;
        }
        // Information frames went through the recorder's layout and back, so they are compared by
        // field and not as raw bytes. Latitude and longitude get a tolerance of 1e-6 for rounding
        // in that conversion, while the other values must match exactly.
        ++infoFrames;
        ExtInfoBlocks got, want;
        ASSERT_TRUE(FindExtInfoBlocks(read[i].bytes.data(), read[i].bytes.size(), got));
        ASSERT_TRUE(FindExtInfoBlocks(expected[i].bytes.data(), expected[i].bytes.size(), want));
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_NEAR(got.gps.latitude, want.gps.latitude, 1e-6);
        EXPECT_NEAR(got.gps.longitude, want.gps.longitude, 1e-6);
        EXPECT_EQ(got.gps.valid, want.gps.valid);
        EXPECT_EQ(got.gps.speedUnit, want.gps.speedUnit);
        EXPECT_EQ(got.gps.speed, want.gps.speed);
        EXPECT_EQ(got.gps.heading, want.gps.heading);
        EXPECT_EQ(got.gps.auxValue, want.gps.auxValue);
        EXPECT_EQ(memcmp(&got.sensor, &want.sensor, sizeof got.sensor), 0);
        EXPECT_EQ(memcmp(&got.extra, &want.extra, sizeof got.extra), 0);
    }
    // Without this count the field comparisons could be skipped unnoticed if no information frame
    // came back.
    EXPECT_EQ(infoFrames, 3);

    int status = 0;
    // At this log level ffprobe prints errors only, and its error output is joined to the normal
    // one, so an empty text means it had nothing to complain about.
    EXPECT_EQ(RunCommand("ffprobe -v error '" + output + "' 2>&1", &status), "");
    EXPECT_EQ(status, 0);
    const std::string counts = RunCommand("ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of "
                                          "csv=p=0 '" + output + "' 2>&1",
                                          &status);
    EXPECT_EQ(status, 0);
    // One line for each stream, in the order video, audio, information: 60, 240 and 3 packets.
    EXPECT_EQ(counts, std::to_string(kPictures) + "\n" + std::to_string(4 * kPictures) + "\n3\n");
}

TEST_F(AsfWriterTest, AudioIsSplitByTheRateRule) {
    // At rates 16 and 32 the block size of 100 gives way to 84 and 164 bytes; at rate 8 the given
    // size holds. Of 500 bytes, 5 * 84 = 420, 3 * 164 = 492 and 4 * 120 = 480 are written. A block
    // of 600 is larger than the frame, so nothing is written, yet the call still returns 0.
    struct Case {
        int audioRate;
        int blockSize;
        std::vector<size_t> blocks;
    };
    // A 500-byte frame: whole blocks only, the remainder dropped; no block size writes it whole.
    const Case cases[] = {{16, 100, {84, 84, 84, 84, 84}}, {32, 100, {164, 164, 164}}, {8, 120, {120, 120, 120, 120}},
                          {8, 0, {500}}, {0, 600, {}}};
    std::vector<uint8_t> audio(500);
    // The bytes count upwards, so a block taken from a wrong offset would differ from the expected
    // slice.
    for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audioRate);
        const std::string path = folder_ + "split.264";
        void* writer = Module().ZIDERO_InitWriteFile(path.c_str());
        ASSERT_NE(writer, nullptr);
        const ZIDERO_VIDEO_PARAM video = VideoParam();
        const ZIDERO_AUDIO_PARAM audioParam = AudioParam();
        Module().ZIDERO_WriteFileVideoParam(writer, &video, 0);
        Module().ZIDERO_WriteFileAudioParam(writer, &audioParam, 0);
        // A file without the recorder's header block is not read back.
        const std::vector<uint8_t> head = multifixture::BuildRecorderHeader(header_);
        ASSERT_EQ(Module().ZIDERO_WriteFileHeadParam(writer, head.data(), static_cast<uint32_t>(head.size())), 0);
        const auto& picture = Pictures(1)[0];
        ZIDERO_FRAME frame{};
        frame.type = ZIDERO_FRAME_KEY_VIDEO;
        frame.data = const_cast<uint8_t*>(picture.bytes.data());
        frame.size = static_cast<uint32_t>(picture.bytes.size());
        ASSERT_EQ(Module().ZIDERO_WriteFileWriteFrame(writer, &frame, c.audioRate, c.blockSize, 0), 0);
        frame.type = ZIDERO_FRAME_AUDIO;
        frame.data = audio.data();
        frame.size = static_cast<uint32_t>(audio.size());
        ASSERT_EQ(Module().ZIDERO_WriteFileWriteFrame(writer, &frame, c.audioRate, c.blockSize, 40), 0);
        ASSERT_EQ(Module().ZIDERO_WriteFileCloseFile(writer), 0);

        OpenedFile file(path);
        ASSERT_EQ(file.Result(), 0);
        std::vector<FrameCopy> frames = file.ReadAll();
        // The extra frame is the key picture written at 0 ms, ahead of the audio.
        ASSERT_EQ(frames.size(), 1 + c.blocks.size());
        size_t at = 0;
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            EXPECT_EQ(frames[1 + i].type, 2u);
            // Blocks cut from one frame share its time: 40 ms on writing, 40000 microseconds on
            // reading.
            EXPECT_EQ(frames[1 + i].pts, 40000u);
            EXPECT_EQ(frames[1 + i].bytes, std::vector<uint8_t>(audio.begin() + at, audio.begin() + at + c.blocks[i]));
            at += c.blocks[i];
        }
    }
}

// Four frames are offered and two come back. The picture at -40 ms is refused with 1, the sound is
// dropped although its call returns 0, and the record of type 5 is read back as an information
// frame of type 3.
TEST_F(AsfWriterTest, OtherTypesGoToTheInformationStreamAndRefusedFramesFailAlone) {
    const std::string path = folder_ + "types.264";
    void* writer = Module().ZIDERO_InitWriteFile(path.c_str());
    ASSERT_NE(writer, nullptr);
    const ZIDERO_VIDEO_PARAM video = VideoParam();
    Module().ZIDERO_WriteFileVideoParam(writer, &video, 0);
    const std::vector<uint8_t> head = multifixture::BuildRecorderHeader(header_);
    ASSERT_EQ(Module().ZIDERO_WriteFileHeadParam(writer, head.data(), static_cast<uint32_t>(head.size())), 0);

    const auto& picture = Pictures(1)[0];
    ZIDERO_FRAME frame{};
    frame.type = ZIDERO_FRAME_KEY_VIDEO;
    frame.data = const_cast<uint8_t*>(picture.bytes.data());
    frame.size = static_cast<uint32_t>(picture.bytes.size());
    ASSERT_EQ(Module().ZIDERO_WriteFileWriteFrame(writer, &frame, 0, 0, 0), 0);
    // A negative time is refused; the writer goes on.
    EXPECT_EQ(Module().ZIDERO_WriteFileWriteFrame(writer, &frame, 0, 0, -40), 1);
    // The audio stream was never described: passed over.
    std::vector<uint8_t> audio(104, 7);
    ZIDERO_FRAME sound{};
    sound.type = ZIDERO_FRAME_AUDIO;
    sound.data = audio.data();
    sound.size = 104;
    EXPECT_EQ(Module().ZIDERO_WriteFileWriteFrame(writer, &sound, 16, 0, 20), 0);
    ExtInfoBlocks blocks = SampleInfo(4);
    std::vector<uint8_t> info = EncodeRecorderInfoBlock(blocks, RecorderUnits::Inverted);
    ZIDERO_FRAME record{};
    record.type = 5;
    record.data = info.data();
    record.size = static_cast<uint32_t>(info.size());
    EXPECT_EQ(Module().ZIDERO_WriteFileWriteFrame(writer, &record, 0, 0, 40), 0);
    ASSERT_EQ(Module().ZIDERO_WriteFileCloseFile(writer), 0);

    OpenedFile file(path);
    ASSERT_EQ(file.Result(), 0);
    const std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, 0u);
    EXPECT_EQ(frames[1].type, 3u);
    EXPECT_EQ(frames[1].pts, 40000u);
    ExtInfoBlocks read;
    ASSERT_TRUE(FindExtInfoBlocks(frames[1].bytes.data(), frames[1].bytes.size(), read));
    EXPECT_EQ(read.gps.heading, blocks.gps.heading);
}

// The class answers 1 for success and 0 for refusal, the reverse of the exports used above. Each
// parameter block is offered first with a wrong size and then with its real one, which shows that
// a refusal does not spoil the writer for the next call.
TEST_F(AsfWriterTest, BlocksOfTheWrongSizeAreRefused) {
    CFileAsfWrite writer;
    ASSERT_EQ(writer.OpenFile((folder_ + "blocks.264").c_str()), 1);
    const AsfVideoParams video{0, 352, 288, 0, 0, 25, 0, 0};
    const AsfAudioParams audio{1, 1, 8000, 0, 0, 16};
    EXPECT_EQ(writer.SetVideoParam(&video, 48), 0);
    EXPECT_EQ(writer.SetAudioParam(&audio, 32), 0);
    EXPECT_EQ(writer.SetVideoParam(&video, sizeof video), 1);
    EXPECT_EQ(writer.SetAudioParam(&audio, sizeof audio), 1);
    EXPECT_EQ(writer.IsAviWriter(), 0);
    EXPECT_EQ(writer.IsNormalAvi(), 0);
}

TEST_F(AsfWriterTest, AWriterNeverClosedLeavesNothing) {
    // A folder apart from the fixture's own, which already holds the source recording and would
    // not list as empty.
    const std::string folder = FreshFolder("never_closed");
    {
        // The inner scope ends the writer's life without a close, so the clean-up seen afterwards
        // is the destructor's work. The folder is looked at twice, once while the writer lives and
        // once after it is gone.
        CFileAsfWrite writer;
        ASSERT_EQ(writer.OpenFile((folder + "out.264").c_str()), 1);
        const AsfVideoParams video{0, 352, 288, 0, 0, 25, 0, 0};
        writer.SetVideoParam(&video, sizeof video);
        for (const auto& picture : Pictures(kGop)) {
            ZIDERO_FRAME frame{};
            frame.type = picture.keyFrame ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO;
            frame.data = const_cast<uint8_t*>(picture.bytes.data());
            frame.size = static_cast<uint32_t>(picture.bytes.size());
            // Pictures lie 40 ms apart, so picture 3 is written at 120 ms.
            ASSERT_EQ(writer.WriteFrame(&frame, 0, 0, 40 * picture.number), 1);
        }
        EXPECT_FALSE(FolderNames(folder).empty());  // the temporary file
    }
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
}

// In a child whose file size limit the output passes: the frame that passes
// it fails with 1, or, when nothing was flushed before, the close does; and
// nothing is left under the name.
TEST_F(AsfWriterTest, AFullDiskFailsTheWriteAndLeavesNothing) {
    std::vector<FrameCopy> frames;
    std::vector<uint8_t> head;
    {
        OpenedFile source(folder_ + kSourceName);
        ASSERT_EQ(source.Result(), 0);
        frames = source.ReadAll();
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        Module().ZIDERO_FEGetVideoHead(source.Handle(), &data, &length);
        // The head is copied because the source is closed at the end of this scope, before the
        // child processes need it.
        head.assign(data, data + length);
    }
    const struct {
        rlim_t limit;
        size_t frameCount;  // frames written, of a source repeated as needed
        int failedAt;       // 1: a frame, 2: the close
    } cases[] = {{20000, 2000, 1}, {300000, 2000, 1}, {4000, 12, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const std::string folder = FreshFolder("full_disk");
        const std::string output = folder + kOutputName;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Passing the file size limit raises this signal, whose default action ends the
            // process. Ignored, it lets the write itself fail with an error, which is the path
            // under test.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit rl{c.limit, c.limit};
            // The child leaves through _exit so that the test framework's own shutdown does not
            // run a second time. Codes from 100 to 103 mark a step that went wrong and match no
            // expected value: the limit, the setup, the close after a failed frame and the final
            // close.
            if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(100);
            void* writer = Module().ZIDERO_InitWriteFile(output.c_str());
            const ZIDERO_VIDEO_PARAM video = VideoParam();
            const ZIDERO_AUDIO_PARAM audio = AudioParam();
            if (writer == nullptr || Module().ZIDERO_WriteFileVideoParam(writer, &video, 0) != 0 ||
                Module().ZIDERO_WriteFileAudioParam(writer, &audio, 0) != 0 ||
                Module().ZIDERO_WriteFileHeadParam(writer, head.data(), static_cast<uint32_t>(head.size())) != 0)
                _exit(101);
            for (size_t i = 0; i < c.frameCount; ++i) {
                FrameCopy frame = frames[i % frames.size()];
                // Each pass over the source is moved on by 3 seconds, more than the 2.4 seconds it
                // lasts, so times do not fall back when it starts again. With 183 frames, frame
                // 200 is number 17 of the second pass and gets 3000000 added.
                frame.pts += uint64_t{i / frames.size()} * 3000000;
                if (WriteAsTheEngineDoes(writer, frame, 16, 0) == 1)
                    _exit(Module().ZIDERO_WriteFileCloseFile(writer) == 1 ? 1 : 102);
            }
            _exit(Module().ZIDERO_WriteFileCloseFile(writer) == 1 ? 2 : 103);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code to compare, so that case fails here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.failedAt);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace multitest
