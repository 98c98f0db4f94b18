// The export layer through a loaded test module: null handles, failed opens,
// the writing round trip, seeks and key-frame steps.
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media_source/ext_info.h"
#include "tests/fixtures/tst_recordings/tst_recording_builder.h"
#include "tests/plugins/avsrc_test/tst_format.h"
#include "tests/media_source/zidero_module_api.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::Exists;


// Each test starts with an empty recordings folder and a loaded module. The ASSERTs in SetUp keep
// a test body from running when either is missing.
class ExportLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testsupport::HomeRoot() + "/recordings/";
        // mkdir fails on a folder that already exists, so whatever an earlier test left has to go
        // first.
        testsupport::RemoveTree(folder_);
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
        module_ = ZideroModule::Load("avsrc_test");
        ASSERT_NE(module_, nullptr);
    }

    // A recording of channel 0 at 2016-03-05 10:00:00 in the test folder.
    std::string Write(const TstRecordingSpec& spec, int channel = 0) {
        // The start is fixed, so the name varies only with the channel: a test that needs several
        // recordings at once has to give each its own channel.
        const std::string path = TstPath(folder_, MakeSystemTime(2016, 3, 5, 10, 0, 0), channel);
        EXPECT_TRUE(WriteTstRecording(path, spec)) << path;
        return path;
    }

    // Frames start at pts 1000000 and are 40000 apart, with a key frame every 10. The 60000 ms in
    // the description are set independently of the frames: 20 of them cover only about 800 ms.
    static TstRecordingSpec Plain(int frames = 20) {
        TstRecordingSpec spec;
        spec.description.start = MakeSystemTime(2016, 3, 5, 10, 0, 0);
        spec.description.durationMs = 60000;
        spec.frames = VideoFrames(frames, 10, 1000000, 40000);
        return spec;
    }

    std::string folder_;
    std::unique_ptr<ZideroModule> module_;
};

TEST_F(ExportLayerTest, NullHandlesGiveOneAtOnce) {
    ZideroModule& m = *module_;
    ZIDERO_WAVE_FORMAT format{};
    ZIDERO_FILE_INFO info{};
    ZIDERO_IO_NAME names{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_FRAME frame{}, second{};
    ZIDERO_VIDEO_PARAM video{};
    ZIDERO_AUDIO_PARAM audio{};
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    double rate = 0;
    char codec[ZIDERO_CODEC_TEXT_SIZE] = {};
    char key[64] = {}, user[64] = {};
    const uint8_t* head = nullptr;
    uint32_t length = 0;
    const struct {
        const char* name;
        // Widening the results to uint64_t lets one table hold calls that return a status and the
        // one that returns a pts. A status of -1 would become a huge number and could not pass for
        // 1.
        std::function<uint64_t()> call;
    } calls[] = {
        {"FECloseFile", [&] { return m.ZIDERO_FECloseFile(nullptr); }},
        {"FEGetWaveFormat", [&] { return m.ZIDERO_FEGetWaveFormat(nullptr, &format, &a, &b, &c); }},
        {"HasWaterMark", [&] { return m.ZIDERO_HasWaterMark(nullptr); }},
        {"GetWaterMarkKeyUser", [&] { return m.ZIDERO_GetWaterMarkKeyUser(nullptr, key, user); }},
        {"FEGetFileInfo", [&] { return m.ZIDERO_FEGetFileInfo(nullptr, &info); }},
        {"FEGetIOName", [&] { return m.ZIDERO_FEGetIOName(nullptr, &names); }},
        {"FEGetTerminalInfo", [&] { return m.ZIDERO_FEGetTerminalInfo(nullptr, &terminal); }},
        {"FEGetVideoParam", [&] { return m.ZIDERO_FEGetVideoParam(nullptr, &a, &b, &rate, codec); }},
        {"FEGetAudioParam", [&] { return m.ZIDERO_FEGetAudioParam(nullptr, &a, &b, &c, &d, &e); }},
        {"FEGetVideoHead", [&] { return m.ZIDERO_FEGetVideoHead(nullptr, &head, &length); }},
        {"FESeekBegin", [&] { return m.ZIDERO_FESeekBegin(nullptr); }},
        {"FEReadFrame", [&] { return m.ZIDERO_FEReadFrame(nullptr, &frame, &second); }},
        {"FESeekIFrame", [&] { return m.ZIDERO_FESeekIFrame(nullptr, 5); }},
        {"FESeekIFrameAndGetPts", [&] { return m.ZIDERO_FESeekIFrameAndGetPts(nullptr, 5); }},
        {"FEBackwardIFrame", [&] { return m.ZIDERO_FEBackwardIFrame(nullptr, &frame, &second); }},
        {"FEForwardIFrame", [&] { return m.ZIDERO_FEForwardIFrame(nullptr, &frame, &second); }},
        {"HasGPS", [&] { return m.ZIDERO_HasGPS(nullptr); }},
        {"WriteFileVideoParam", [&] { return m.ZIDERO_WriteFileVideoParam(nullptr, &video, 0); }},
        {"WriteFileAudioParam", [&] { return m.ZIDERO_WriteFileAudioParam(nullptr, &audio, 0); }},
        {"WriteFileHeadParam", [&] { return m.ZIDERO_WriteFileHeadParam(nullptr, "x", 1); }},
        {"WriteFileWriteFrame", [&] { return m.ZIDERO_WriteFileWriteFrame(nullptr, &frame, 16, 84, 0); }},
        {"WriteFileCloseFile", [&] { return m.ZIDERO_WriteFileCloseFile(nullptr); }},
    };
    for (const auto& c : calls) EXPECT_EQ(c.call(), 1u) << c.name;
    EXPECT_EQ(frame.pts, 0u);
    EXPECT_EQ(info.durationMs, 0u);
    EXPECT_EQ(m.ZIDERO_InitWriteFile(nullptr), nullptr);
    EXPECT_EQ(m.ZIDERO_InitWriteFile("x.xyz"), nullptr);
    // Folder and name are usable here, so the extension alone has to cause the refusal.
    EXPECT_EQ(m.ZIDERO_InitWriteFile((folder_ + "T20160305-100000-00N.xyz").c_str()), nullptr);
}

TEST_F(ExportLayerTest, FailedOpensLeaveTheHandleAndTheProcessAlone) {
    TstRecordingSpec protectedSpec = Plain();
    protectedSpec.description.key = "secret";
    const std::string protectedPath = Write(protectedSpec, 1);
    TstRecordingSpec segSpec = Plain();
    segSpec.description.testFlags = kTstOpenThrowsSegException;
    const std::string segPath = Write(segSpec, 2);
    TstRecordingSpec runtimeSpec = Plain();
    runtimeSpec.description.testFlags = kTstOpenThrowsRuntimeError;
    const std::string runtimePath = Write(runtimeSpec, 3);

    const ZIDERO_KEY wrong[2] = {"guess", "another"};
    // The matching key is the second entry, so the open succeeds only if it looks past the first.
    const ZIDERO_KEY right[2] = {"guess", "secret"};
    const struct {
        const char* what;
        std::string path;
        const ZIDERO_KEY* keys;
        int checkKey;
        // 0 is success, 2 a protected recording without a matching key and 1 the other failures
        // here, including exceptions thrown during the open, which must not reach the caller.
        int result;
    } cases[] = {
        {"missing file", folder_ + "T20160305-100000-09N.tst", nullptr, 0, 1},
        {"protected, wrong key", protectedPath, wrong, 1, 2},
        {"throws SegException", segPath, nullptr, 0, 1},
        {"throws runtime_error", runtimePath, nullptr, 0, 1},
        {"protected, right key", protectedPath, right, 1, 0},
        {"protected, key not checked", protectedPath, wrong, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker that is never dereferenced. Were the handle null at first, a failed open that
        // cleared it would go unnoticed.
        void* const untouched = reinterpret_cast<void*>(0x1234);
        void* handle = untouched;
        EXPECT_EQ(module_->ZIDERO_FEOpenFile(c.path.c_str(), 0, c.keys, 2, c.checkKey, &handle), c.result);
        if (c.result == 0) {
            EXPECT_NE(handle, untouched);
            EXPECT_EQ(module_->ZIDERO_FECloseFile(handle), 0);
        } else {
            EXPECT_EQ(handle, untouched);
        }
    }
    // The loop opens each throwing recording once, hence exactly one line for each. The line for
    // SegException joins two texts, the message and the detail.
    EXPECT_EQ(CountLogLinesEndingWith("avsrc_test----", "ZIDERO_FEOpenFile failed: message  detail"), 1);
    EXPECT_EQ(CountLogLinesEndingWith("avsrc_test----",
                                      "ZIDERO_FEOpenFile failed: the file asks its open to throw"),
              1);

    // A key entry without its NUL is read up to its 40th byte only (a heap
    // list of exactly one entry, so an overrun would show).
    std::unique_ptr<ZIDERO_KEY[]> unterminated(new ZIDERO_KEY[1]);
    memset(unterminated[0], 's', sizeof(ZIDERO_KEY));
    void* handle = nullptr;
    EXPECT_EQ(module_->ZIDERO_FEOpenFile(protectedPath.c_str(), 0, unterminated.get(), 1, 1, &handle), 2);
    EXPECT_EQ(module_->ZIDERO_CheckFile(protectedPath.c_str(), unterminated.get(), 1, 1, nullptr, nullptr), 2);
    // Keys never reach the log.
    for (const std::string& line : ModuleLogLines("avsrc_test----")) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("guess"), std::string::npos) << line;
    }
}

TEST_F(ExportLayerTest, ReaderWithoutNamesOrTerminalGivesZeroedRecordsAndOne) {
    const std::string path = Write(Plain());
    void* handle = nullptr;
    ASSERT_EQ(module_->ZIDERO_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &handle), 0);
    ZIDERO_IO_NAME names;
    // The filler makes sure that the zeros found below were written by the calls, which have to
    // clear the record even though they return 1.
    memset(&names, 0xAB, sizeof names);
    ZIDERO_TERMINAL_INFO terminal;
    memset(&terminal, 0xAB, sizeof terminal);
    EXPECT_EQ(module_->ZIDERO_FEGetIOName(handle, &names), 1);
    EXPECT_EQ(module_->ZIDERO_FEGetTerminalInfo(handle, &terminal), 1);
    const ZIDERO_IO_NAME zeroNames{};
    const ZIDERO_TERMINAL_INFO zeroTerminal{};
    EXPECT_EQ(memcmp(&names, &zeroNames, sizeof names), 0);
    EXPECT_EQ(memcmp(&terminal, &zeroTerminal, sizeof terminal), 0);
    EXPECT_EQ(module_->ZIDERO_HasGPS(handle), 0);
    EXPECT_EQ(module_->ZIDERO_FECloseFile(handle), 0);
}

TEST_F(ExportLayerTest, WrittenFramesReadBackThroughTheExports) {
    const std::string path = TstPath(folder_, MakeSystemTime(2016, 3, 5, 10, 0, 0), 4, true);
    void* writer = module_->ZIDERO_InitWriteFile(path.c_str());
    ASSERT_NE(writer, nullptr);
    ZIDERO_VIDEO_PARAM video{704, 576, 8, 12, 25, 20, 24, "H264"};
    ZIDERO_AUDIO_PARAM audio{};
    audio.channels = 1;
    audio.sampleRate = 8000;
    audio.value8 = 9;
    audio.value12 = 0x1234;
    audio.bitsPerSample = 16;
    audio.bitRate = 64000;
    audio.audioType = ZIDERO_AUDIO_TYPE_G711A;
    EXPECT_EQ(module_->ZIDERO_WriteFileVideoParam(writer, &video, 0), 0);
    EXPECT_EQ(module_->ZIDERO_WriteFileAudioParam(writer, &audio, 0), 0);
    const uint8_t head[] = {0, 0, 0, 1, 0x67, 0x42};
    EXPECT_EQ(module_->ZIDERO_WriteFileHeadParam(writer, head, sizeof head), 0);

    ZIDERO_EXTRA_INFO extra{};
    extra.statusBytes[0] = 0x5A;
    extra.valueA = 321;
    extra.speed = -7;
    const TstFrameSpec info = InfoFrame(1080000, nullptr, nullptr, &extra);
    // The list is not in pts order: the audio frame at 1050000 follows video frames up to 1080000.
    // Reading has to give back the order of writing and not sort by time.
    std::vector<TstFrameSpec> frames = VideoFrames(3, 2, 1000000, 40000);
    frames.push_back({ZIDERO_FRAME_AUDIO, 1050000, std::vector<uint8_t>(320, 0xD5)});
    frames.push_back(info);
    for (const TstFrameSpec& spec : frames) {
        ZIDERO_FRAME frame{};
        frame.type = spec.type;
        frame.pts = spec.pts;
        // The frame only points at the payload, so frames must stay unchanged during the call. The
        // cast is needed because spec is const and data is not a pointer to const.
        frame.data = const_cast<uint8_t*>(spec.payload.data());
        frame.size = static_cast<uint32_t>(spec.payload.size());
        EXPECT_EQ(module_->ZIDERO_WriteFileWriteFrame(writer, &frame, 16, 84, 0), 0);
    }
    // Until the writer closes, the recording must not exist under its final name, so a
    // half-written file cannot be taken for a finished one.
    EXPECT_FALSE(Exists(path)) << "visible before the writer closed";
    EXPECT_EQ(module_->ZIDERO_WriteFileCloseFile(writer), 0);
    ASSERT_TRUE(Exists(path));
    EXPECT_FALSE(Exists(path + ".part"));

    // The header keeps the .264 parameter blocks.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadRecordingFile(path.c_str(), bytes));
    TstHeader header;
    size_t framesAt = 0;
    ASSERT_TRUE(ParseTstHeader(bytes.data(), bytes.size(), header, framesAt));
    // The video block is a 0 followed by the seven numbers of video, without the codec text. In
    // the last word of the audio block value12 fills the low half and bitsPerSample the high half:
    // 0x1234 with 16 shifted up by 16 bits gives 0x101234. The bit rate of 64000 does not appear
    // in the five words.
    const uint32_t videoBlock[8] = {0, 704, 576, 8, 12, 25, 20, 24};
    const uint32_t audioBlock[5] = {1, 1, 8000, 9, 0x1234u | (16u << 16)};
    // The sizes are asserted first because the memcmp calls below read 32 and 20 bytes whatever
    // the vectors hold.
    ASSERT_EQ(header.videoBlock.size(), 32u);
    ASSERT_EQ(header.audioBlock.size(), 20u);
    EXPECT_EQ(memcmp(header.videoBlock.data(), videoBlock, 32), 0);
    EXPECT_EQ(memcmp(header.audioBlock.data(), audioBlock, 20), 0);

    void* handle = nullptr;
    ASSERT_EQ(module_->ZIDERO_FEOpenFile(path.c_str(), 4, nullptr, 0, 0, &handle), 0);
    for (const TstFrameSpec& spec : frames) {
        ZIDERO_FRAME frame{};
        ASSERT_EQ(module_->ZIDERO_FEReadFrame(handle, &frame, nullptr), 0);
        EXPECT_EQ(frame.type, spec.type);
        EXPECT_EQ(frame.pts, spec.pts);
        ASSERT_EQ(frame.size, spec.payload.size());
        EXPECT_EQ(memcmp(frame.data, spec.payload.data(), frame.size), 0);
    }
    ZIDERO_FRAME end{};
    EXPECT_NE(module_->ZIDERO_FEReadFrame(handle, &end, nullptr), 0);

    // Flag 4 alone: the extra block right after the head, 32 bytes in all.
    ASSERT_EQ(info.payload.size(), 32u);
    EXPECT_EQ(info.payload[0], ZIDERO_EXT_EXTRA);
    EXPECT_EQ(memcmp(info.payload.data() + 4, &extra, sizeof extra), 0);

    int width = 0, height = 0;
    double rate = 0;
    char codec[ZIDERO_CODEC_TEXT_SIZE] = {};
    EXPECT_EQ(module_->ZIDERO_FEGetVideoParam(handle, &width, &height, &rate, codec), 0);
    EXPECT_EQ(width, 704);
    EXPECT_EQ(height, 576);
    EXPECT_EQ(rate, 25.0);
    EXPECT_STREQ(codec, "H264");
    const uint8_t* readHead = nullptr;
    uint32_t headLength = 0;
    EXPECT_EQ(module_->ZIDERO_FEGetVideoHead(handle, &readHead, &headLength), 0);
    ASSERT_EQ(headLength, sizeof head);
    EXPECT_EQ(memcmp(readHead, head, sizeof head), 0);
    ZIDERO_FILE_INFO fileInfo{};
    EXPECT_EQ(module_->ZIDERO_FEGetFileInfo(handle, &fileInfo), 0);
    // The writer was given the start time and the alarm flag only through the path, so both values
    // trace back to the file's name.
    EXPECT_EQ(fileInfo.start.wHour, 10);
    // The span from pts 1000000 to 1080000, divided by 1000. The time for which the last frame
    // itself is shown is not included.
    EXPECT_EQ(fileInfo.durationMs, 80u);
    EXPECT_EQ(fileInfo.channel, 4u);
    EXPECT_EQ(fileInfo.alarmFlag, 1u);
    const uint64_t firstPts = fileInfo.firstPts;  // packed: no reference to it
    EXPECT_EQ(firstPts, 1000000u);
    EXPECT_EQ(fileInfo.recordType, ZIDERO_RECORD_TYPE_UNKNOWN);
    // The info frame written above carries the extra block; a recording of plain video frames
    // answers 0.
    EXPECT_EQ(module_->ZIDERO_HasGPS(handle), 1);
    EXPECT_EQ(module_->ZIDERO_FECloseFile(handle), 0);
}

TEST_F(ExportLayerTest, WriterDroppedBeforeCloseLeavesNoFile) {
    const std::string path = TstPath(folder_, MakeSystemTime(2016, 3, 5, 10, 0, 0), 0);
    void* writer = module_->ZIDERO_InitWriteFile(path.c_str());
    ASSERT_NE(writer, nullptr);
    // The .part file is there as soon as the writer exists, before any parameter or frame.
    EXPECT_TRUE(Exists(path + ".part"));
    // A folder that does not exist makes the second writer fail at once. The first one must be
    // unaffected: its close below still succeeds.
    EXPECT_EQ(module_->ZIDERO_InitWriteFile((folder_ + "missing/T20160305-100000-00N.tst").c_str()), nullptr);
    // Closing puts the file under its final name even though no frame was written to it.
    EXPECT_EQ(module_->ZIDERO_WriteFileCloseFile(writer), 0);
    EXPECT_TRUE(Exists(path));
}

// 50 frames 40 ms apart from 1 s on, a key frame every 10: keys at frames
// 0, 10, 20, 30, 40.
class SeekTest : public ExportLayerTest {
protected:
    void SetUp() override {
        ExportLayerTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only. Without this
        // check the lines below would go on with a module_ that may be null.
        if (HasFatalFailure()) return;
        TstRecordingSpec spec = Plain(50);
        ASSERT_EQ(module_->ZIDERO_FEOpenFile(Write(spec).c_str(), 0, nullptr, 0, 0, &handle_), 0);
    }
    void TearDown() override {
        // The handle is still null when the open failed. TearDown runs before the fixture's
        // members are destroyed, so module_ is still there for the close.
        if (handle_) module_->ZIDERO_FECloseFile(handle_);
    }

    static uint64_t Pts(int frame) { return 1000000 + static_cast<uint64_t>(frame) * 40000; }

    // Reading moves the position on by one frame, so the tests use this both to see where the
    // reader stands and to advance it.
    uint64_t NextPts() {
        ZIDERO_FRAME frame{};
        EXPECT_EQ(module_->ZIDERO_FEReadFrame(handle_, &frame, nullptr), 0);
        return frame.pts;
    }

    void* handle_ = nullptr;
};

TEST_F(SeekTest, SeeksLandOnTheLastKeyFrameAtOrBeforeTheTarget) {
    const struct {
        const char* what;
        uint64_t target;
        // Pts(25) is 2000000, and the keys at frames 20 and 30 are at 1800000 and 2200000, so 20
        // is expected. A target before the first frame has no earlier key and falls back to frame
        // 0.
        int keyFrame;
    } cases[] = {
        {"before the first frame", 0, 0},
        {"exactly a key frame", Pts(20), 20},
        {"between key frames", Pts(25), 20},
        {"just before a key frame", Pts(30) - 1, 20},
        {"after the last frame", Pts(49) + 10000000, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(module_->ZIDERO_FESeekIFrame(handle_, c.target), 0);
        EXPECT_EQ(NextPts(), Pts(c.keyFrame));
        // NextPts has just moved the reader off the key frame, so this seek starts from another
        // position than the one it must reach.
        const uint64_t pts = module_->ZIDERO_FESeekIFrameAndGetPts(handle_, c.target);
        EXPECT_EQ(pts, Pts(c.keyFrame));
        EXPECT_EQ(NextPts(), pts);
    }
    EXPECT_EQ(module_->ZIDERO_FESeekBegin(handle_), 0);
    EXPECT_EQ(NextPts(), Pts(0));
}

TEST_F(SeekTest, BackwardStepsToTheNextKeyFrameForwardToThePrevious) {
    ZIDERO_FRAME frame{};
    // Turns a step into one number: the index of the frame, such as (1800000 - 1000000) / 40000 =
    // 20, or the negated result, so that a status of 1 shows as -1. Clearing the frame first keeps
    // the values of the previous step from showing through.
    const auto step = [&](auto function) {
        frame = ZIDERO_FRAME{};
        const int result = function(handle_, &frame, nullptr);
        return result == 0 ? static_cast<int>((frame.pts - Pts(0)) / 40000) : -result;
    };
    const auto backward = [&] { return step(module_->ZIDERO_FEBackwardIFrame); };
    const auto forward = [&] { return step(module_->ZIDERO_FEForwardIFrame); };

    // Frames 0 to 15 are read, so the next key frame is 20. Backward goes to later frames and
    // forward to earlier ones, whatever the names suggest.
    for (int i = 0; i <= 15; ++i) NextPts();
    EXPECT_EQ(backward(), 20);
    EXPECT_EQ(frame.type, ZIDERO_FRAME_KEY_VIDEO);
    EXPECT_EQ(backward(), 30);
    EXPECT_EQ(NextPts(), Pts(31)) << "a step moves the read position";
    // Steps count from the frame delivered last: after frame 31 the previous key is 30, and after
    // frame 30 it is 20, not 30 again.
    EXPECT_EQ(forward(), 30);
    EXPECT_EQ(forward(), 20);
    EXPECT_EQ(forward(), 10);
    EXPECT_EQ(forward(), 0);
    EXPECT_EQ(forward(), -1) << "no key frame before the first";
    // The failed step left the position at frame 0, so the next key is 10.
    EXPECT_EQ(backward(), 10);
    EXPECT_EQ(backward(), 20);
    EXPECT_EQ(backward(), 30);
    EXPECT_EQ(backward(), 40);
    EXPECT_EQ(backward(), -1) << "no key frame after the last";
}

}  // namespace
