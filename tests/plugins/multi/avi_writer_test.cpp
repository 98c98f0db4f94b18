// The AVI writer through the writing exports: a recorder AVI read through
// the module and written back as the engine does, audio split by the rate
// rule and the library type, refused blocks, the enciphered bit of a head
// without its key block, a full disk and a writer never closed.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_frame_cursor.h"
#include "media_source/recorder_info_block.h"
#include "media_source/writer_params.h"
#include "plugins/avi_write/file_avi_write.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"
#include "tests/plugins/multi/multi_test_support.h"

namespace multitest {
namespace {

// Drives the AVI writer from opening to close and checks the result by reading the file back or
// listing its folder. Most tests go through the module's exports: OpenOutput opens a writer and
// describes the streams, frames follow, and ZIDERO_WriteFileCloseFile finishes the file. Two tests
// use CFileAviWrite directly, whose methods return 1 for success where the exports return 0. The
// fixture writes one source recording into a fresh folder before each test, and tests that check
// for leftovers use folders of their own so that the source does not show up in the listing.
constexpr char kSource[] = "H20160305-101500P1N110.avi";
constexpr char kOutput[] = "H20160305-101500P2N110.avi";

// Lists with -A so that hidden names count too; a leftover temporary file would be noticed
// whatever it is called.
std::vector<std::string> Names(const std::string& folder) {
    int status = 0;
    std::istringstream listing(RunCommand("ls -A '" + folder + "'", &status));
    std::vector<std::string> names;
    for (std::string name; std::getline(listing, name);) names.push_back(name);
    return names;
}

ZIDERO_VIDEO_PARAM AviVideoParam() {
    ZIDERO_VIDEO_PARAM video{};
    video.width = 352;
    video.height = 288;
    video.frameRate = 25;
    strcpy(video.codec, "H264");
    return video;
}

ZIDERO_AUDIO_PARAM AviAudioParam() {
    ZIDERO_AUDIO_PARAM audio{};
    audio.channels = 1;
    audio.sampleRate = 8000;
    audio.bitsPerSample = 16;
    audio.value12 = 40;
    audio.bitRate = 64;
    audio.audioType = ZIDERO_AUDIO_TYPE_G726;
    return audio;
}

// Returns null when the module gives no writer, so callers check the handle before they use it.
// The parameter calls use EXPECT because ASSERT can only return from a function of type void. An
// empty head skips the head call, which leaves a file written with stream parameters only.
void* OpenOutput(const std::string& path, const std::vector<uint8_t>& head) {
    void* writer = Module().ZIDERO_InitWriteFile(path.c_str());
    if (writer == nullptr) return nullptr;
    const ZIDERO_VIDEO_PARAM video = AviVideoParam();
    const ZIDERO_AUDIO_PARAM audio = AviAudioParam();
    EXPECT_EQ(Module().ZIDERO_WriteFileVideoParam(writer, &video, 0), 0);
    EXPECT_EQ(Module().ZIDERO_WriteFileAudioParam(writer, &audio, 0), 0);
    if (!head.empty()) {
        EXPECT_EQ(Module().ZIDERO_WriteFileHeadParam(writer, head.data(), static_cast<uint32_t>(head.size())), 0);
    }
    return writer;
}

// Information records go back into the recorder's layout, units inverted
// for names beginning with 'H' or 'I'.
int WriteBack(void* writer, const FrameCopy& frame, int audioRate, int blockSize) {
    // The encoder reads from frame.bytes and writes into this copy, so input and output never
    // share a buffer; other frame types go out as copied.
    std::vector<uint8_t> bytes = frame.bytes;
    if (frame.type == ZIDERO_FRAME_INFO &&
        !EncodeRecorderInfoBlock(frame.bytes.data(), frame.bytes.size(), RecorderUnits::Inverted, bytes))
        return -1;
    ZIDERO_FRAME out{};
    out.pts = frame.pts;
    out.type = frame.type;
    out.data = bytes.data();
    out.size = static_cast<uint32_t>(bytes.size());
    return Module().ZIDERO_WriteFileWriteFrame(writer, &out, audioRate, blockSize, 0);
}

// The audio chunk sizes of a file, read by aviro_core.
std::vector<uint32_t> AudioChunks(const std::string& path) {
    AviContext* context = AviOpenRead(path.c_str(), {});
    EXPECT_NE(context, nullptr);
    std::vector<uint32_t> sizes;
    // EXPECT_NE only records the failure and carries on, so the null context has to be turned away
    // here before the cursor uses it.
    if (context == nullptr) return sizes;
    AviFrameCursor cursor(*context);
    std::vector<uint8_t> buffer(512000);
    AviFrameHead head;
    // Zero and negative results both end the loop, so a read error looks like the end of the file
    // and shows only as missing sizes in the caller's comparison.
    while (cursor.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), head) > 0)
        if (head.type == kAviFrameAudio) sizes.push_back(head.size);
    AviClose(context);
    return sizes;
}

class AviWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshFolder("avi_writer");
        avifixture::AviHeadSpec head;
        head.texts = {"SN-7", "PLATE", "DRIVER", "ROUTE", "Q1"};
        head.inputNames = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT"};
        head.gps = true;
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a source
        // that was not written.
        ASSERT_TRUE(avifixture::StandardAviRecording(60, head).FinishCode(0).Write(folder_ + kSource, &error))
            << error;
    }
    std::string folder_;
};

// Full round trip: every frame, the head, the texts and the input names must survive reading,
// writing and reading again. The frames are fed in the order in which they were read, and the copy
// must give them back in that same order.
TEST_F(AviWriterTest, ARecordingWrittenBackReadsTheSame) {
    OpenedFile source(folder_ + kSource);
    ASSERT_EQ(source.Result(), 0);
    const std::vector<FrameCopy> frames = source.ReadAll();
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(Module().ZIDERO_FEGetVideoHead(source.Handle(), &data, &length), 0);
    // The export hands out a pointer and a length; the range is copied into a vector because
    // OpenOutput takes the head as one.
    void* writer = OpenOutput(folder_ + kOutput, std::vector<uint8_t>(data, data + length));
    ASSERT_NE(writer, nullptr);
    for (const FrameCopy& frame : frames) ASSERT_EQ(WriteBack(writer, frame, 0, 0), 0);
    // The close has to come before the copy is opened, since the indexes are only written then.
    ASSERT_EQ(Module().ZIDERO_WriteFileCloseFile(writer), 0);

    OpenedFile copy(folder_ + kOutput);
    ASSERT_EQ(copy.Result(), 0);
    EXPECT_EQ(uint64_t{copy.Info().firstPts}, uint64_t{source.Info().firstPts});
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME names{};
    ASSERT_EQ(Module().ZIDERO_FEGetTerminalInfo(copy.Handle(), &terminal), 0);
    ASSERT_EQ(Module().ZIDERO_FEGetIOName(copy.Handle(), &names), 0);
    EXPECT_STREQ(terminal.texts[0], "SN-7");
    EXPECT_STREQ(terminal.text5, "Q1");
    EXPECT_STREQ(names.names[7], "EIGHT");
    EXPECT_EQ(Module().ZIDERO_HasGPS(copy.Handle()), 2);
    const std::vector<FrameCopy> read = copy.ReadAll();
    // Fatal, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(read.size(), frames.size());
    int infoFrames = 0;
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].type, frames[i].type);
        EXPECT_EQ(read[i].pts, frames[i].pts);
        // Video and audio must match byte for byte. Information records pass through the
        // recorder's layout and back, so they are compared by their decoded blocks instead.
        if (read[i].type != ZIDERO_FRAME_INFO) {
            EXPECT_EQ(read[i].bytes, frames[i].bytes);
            continue;
        }
        ++infoFrames;
        ExtInfoBlocks got, want;
        ASSERT_TRUE(FindExtInfoBlocks(read[i].bytes.data(), read[i].bytes.size(), got));
        ASSERT_TRUE(FindExtInfoBlocks(frames[i].bytes.data(), frames[i].bytes.size(), want));
        EXPECT_EQ(got.flags, want.flags);
        // Positions are allowed a small rounding difference from the conversion: 1e-6 of a degree
        // of latitude is about 0.11 m. Flags, speed, sensor and extra data get no such tolerance.
        EXPECT_NEAR(got.gps.latitude, want.gps.latitude, 1e-6);
        EXPECT_NEAR(got.gps.longitude, want.gps.longitude, 1e-6);
        EXPECT_EQ(got.gps.speed, want.gps.speed);
        EXPECT_EQ(memcmp(&got.sensor, &want.sensor, sizeof got.sensor), 0);
        EXPECT_EQ(memcmp(&got.extra, &want.extra, sizeof got.extra), 0);
    }
    // Makes sure the information branch really ran; without this count a source with no such
    // frames would pass unnoticed.
    EXPECT_EQ(infoFrames, 3);
    int status = 0;
    // ffprobe gives a reading independent of the module's own code. It prints one packet count per
    // stream, so the output must be 60 for the first stream and 120 for the second.
    EXPECT_EQ(RunCommand("ffprobe -v quiet -count_packets -show_entries stream=nb_read_packets -of csv=p=0 '" +
                             folder_ + kOutput + "'",
                         &status),
              "60\n120\n");
}

// Each case writes one picture and one audio frame of 500 bytes, then compares the audio chunk
// sizes found in the file. The writer learns the library type from the file name alone, as nothing
// else passed to it differs between the first two cases.
TEST_F(AviWriterTest, AudioIsSplitByTheRateRuleAndTheLibraryType) {
    struct Case {
        const char* name;
        int audioRate;
        int blockSize;
        std::vector<uint32_t> chunks;
    };
    // Only whole chunks are expected: 500 / 84 gives 5 with 80 bytes over, and 500 / 164 gives 3
    // with 8 over, and neither remainder appears as a chunk. The first two rows share rate 16 and
    // differ in the leading letter, 'H' being split and 'I' kept whole. Rate 8 keeps the 500 bytes
    // whole even under 'H'.
    const Case cases[] = {
        {"H20160305-101500P3N110.avi", 16, 0, {84, 84, 84, 84, 84}},
        {"I20160305-101500P3N110.avi", 16, 0, {500}},
        {"H20160305-101500P4N110.avi", 32, 0, {164, 164, 164}},
        {"H20160305-101500P5N110.avi", 8, 0, {500}},
    };
    std::vector<uint8_t> audio(500, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* writer = OpenOutput(folder_ + c.name, {});
        ASSERT_NE(writer, nullptr);
        const auto& picture = Pictures(1)[0];
        ZIDERO_FRAME frame{};
        frame.type = ZIDERO_FRAME_KEY_VIDEO;
        frame.pts = avifixture::kStartUs;
        // The frame's data pointer is not const, hence the cast on the shared picture bytes.
        frame.data = const_cast<uint8_t*>(picture.bytes.data());
        frame.size = static_cast<uint32_t>(picture.bytes.size());
        ASSERT_EQ(Module().ZIDERO_WriteFileWriteFrame(writer, &frame, c.audioRate, c.blockSize, 0), 0);
        // The same frame struct is reused, so the audio carries the picture's time.
        frame.type = ZIDERO_FRAME_AUDIO;
        frame.data = audio.data();
        frame.size = static_cast<uint32_t>(audio.size());
        ASSERT_EQ(Module().ZIDERO_WriteFileWriteFrame(writer, &frame, c.audioRate, c.blockSize, 0), 0);
        ASSERT_EQ(Module().ZIDERO_WriteFileCloseFile(writer), 0);
        EXPECT_EQ(AudioChunks(folder_ + c.name), c.chunks);
    }
}

// Separates two outcomes: a parameter block of an unexpected size is refused with 0, while a frame
// for a stream that was never described is accepted with 1 and leaves nothing in the file.
TEST_F(AviWriterTest, BlocksOfTheWrongSizeAndUndescribedStreamsAreRefusedOrPassedOver) {
    CFileAviWrite writer(kAviroRecorderType);
    ASSERT_EQ(writer.OpenFile((folder_ + "blocks.avi").c_str()), 1);
    EXPECT_EQ(writer.IsAviWriter(), 1);
    EXPECT_EQ(writer.IsNormalAvi(), 0);
    const AviVideoBlock video = ToAviVideoBlock(AviVideoParam());
    // The block itself is valid and only the stated length of 32 is off, so the refusal must come
    // from the length. The same block is accepted below with its real size, which shows that a
    // refusal does not spoil the writer.
    EXPECT_EQ(writer.SetVideoParam(&video, 32), 0);
    EXPECT_EQ(writer.SetAudioParam(&video, 48), 0);
    std::vector<uint8_t> sound(104, 1);
    ZIDERO_FRAME frame{};
    frame.type = ZIDERO_FRAME_AUDIO;
    frame.data = sound.data();
    frame.size = 104;
    // No audio parameters have been accepted at this point, so the frame is passed over. The empty
    // chunk list after the close confirms it.
    EXPECT_EQ(writer.WriteFrame(&frame, 16, 0, 0), 1);
    EXPECT_EQ(writer.SetVideoParam(&video, sizeof video), 1);
    EXPECT_EQ(writer.CloseFile(), 1);
    EXPECT_TRUE(AudioChunks(folder_ + "blocks.avi").empty());
    EXPECT_EQ(CFileAviWrite(kAviroNormalType).IsNormalAvi(), 1);
}

TEST_F(AviWriterTest, AHeadClaimingEncipheredKeyFramesWithoutItsKeyBlockIsWrittenClear) {
    // The two lengths lie on either side of the rule: 317 is too short to hold the key block, 352
    // is just long enough.
    for (size_t length : {size_t{317}, size_t{352}}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> head(length, 0);
        // 0x82 is 0x80 plus 0x02. The short head must come back as 0x02, with the top bit cleared
        // and the other kept, while the long head keeps 0x82.
        head[7] = 0x82;
        const std::string path = folder_ + "head" + std::to_string(length) + ".avi";
        void* writer = OpenOutput(path, head);
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(Module().ZIDERO_WriteFileCloseFile(writer), 0);
        AviContext* context = AviOpenRead(path.c_str(), {});
        ASSERT_NE(context, nullptr);
        AviHeaderInfo info;
        // Larger than either head, so the reported length is not limited by the buffer.
        std::vector<uint8_t> read(400);
        ASSERT_EQ(AviReadExtHeader(context, &info, read.data(), read.size(), nullptr), 0);
        AviClose(context);
        EXPECT_EQ(info.extHeaderLength, length);
        EXPECT_EQ(read[7], length < 352 ? 0x02 : 0x82);
    }
}

TEST_F(AviWriterTest, AWriterNeverClosedLeavesNothing) {
    const std::string folder = FreshFolder("avi_never_closed");
    {
        CFileAviWrite writer(kAviroRecorderType);
        ASSERT_EQ(writer.OpenFile((folder + kOutput).c_str()), 1);
        const AviVideoBlock video = ToAviVideoBlock(AviVideoParam());
        writer.SetVideoParam(&video, sizeof video);
        for (const auto& picture : Pictures(kGop)) {
            ZIDERO_FRAME frame{};
            frame.type = picture.keyFrame ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO;
            // Times are in microseconds: 40000 per picture is 25 pictures a second, matching the
            // frame rate in AviVideoParam. Picture 3 lies 120000 after the start.
            frame.pts = avifixture::kStartUs + 40000ull * picture.number;
            frame.data = const_cast<uint8_t*>(picture.bytes.data());
            frame.size = static_cast<uint32_t>(picture.bytes.size());
            ASSERT_EQ(writer.WriteFrame(&frame, 0, 0, 0), 1);
        }
        // Shows that something was on disk while the writer lived; otherwise the empty listing
        // below would prove nothing.
        EXPECT_FALSE(Names(folder).empty());  // the temporary file
    }
    EXPECT_EQ(Names(folder), std::vector<std::string>{});
}

// In a child whose file size limit the output passes: a frame fails with 1,
// or, when every frame fitted, the close does; nothing is left under a name.
TEST_F(AviWriterTest, AFullDiskFailsTheWriteAndLeavesNothing) {
    std::vector<FrameCopy> frames;
    {
        OpenedFile source(folder_ + kSource);
        ASSERT_EQ(source.Result(), 0);
        frames = source.ReadAll();
    }
    const struct {
        rlim_t limit;
        size_t frameCount;
        // Matches the child's exit codes 1 and 2. A limit of 0 in the table stands for
        // firstFrameOnly, which can only be worked out once the frames are read.
        int failedAt;  // 1: a frame, 2: the close
    } cases[] = {{20000, 2000, 1}, {300000, 2000, 1}, {0, 1, 2}};
    // Room for the header and the first key frame with its time chunk, not
    // for the indexes written at the close.
    const rlim_t firstFrameOnly = 2048 + 8 + (frames[0].bytes.size() + 1) / 2 * 2 + 24 + 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const rlim_t limit = c.limit != 0 ? c.limit : firstFrameOnly;
        const std::string folder = FreshFolder("avi_full_disk");
        const std::string output = folder + kOutput;
        // The size limit applies to a whole process, so it is set in a child and the test process
        // keeps writing freely.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // By default SIGXFSZ kills a process that passes the limit. When it is ignored the
            // write fails with an error instead, which is the path under test.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit rl{limit, limit};
            // The child leaves through _exit throughout, so it does not run the parent's exit
            // handlers or go on into the remaining tests. Codes from 100 up mark a step that went
            // otherwise than planned: 102 and 103 mean that the close did not return 1.
            if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(100);
            void* writer = OpenOutput(output, {});
            if (writer == nullptr) _exit(101);
            for (size_t i = 0; i < c.frameCount; ++i) {
                FrameCopy frame = frames[i % frames.size()];
                // The frames are repeated until the limit is met, and each pass moves the times on
                // by 3 seconds. The division is on integers, so the first pass adds 0 and the
                // second 3000000.
                frame.pts += uint64_t{i / frames.size()} * 3000000;
                // After a failed frame the writer is still closed, and that close must report 1 as
                // well.
                if (WriteBack(writer, frame, 16, 0) == 1)
                    _exit(Module().ZIDERO_WriteFileCloseFile(writer) == 1 ? 1 : 102);
            }
            _exit(Module().ZIDERO_WriteFileCloseFile(writer) == 1 ? 2 : 103);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Without this check a child killed by a signal would have no meaningful exit code to
        // compare.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.failedAt);
        EXPECT_EQ(Names(folder), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace multitest
