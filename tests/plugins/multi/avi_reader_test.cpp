// AVI recordings through the module: the library chosen by the name, the
// fallback for plain AVI files, the extended header's texts and names, audio
// types, information records, seeks and steps, protected files and the key
// setting, and a file whose extended header is damaged.
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "foundation/helpers/log.h"
#include "platform/core/folders.h"
#include "plugins/multi/file_search_qel.h"
#include "plugins/multi/avi_ext_header.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"
#include "tests/fixtures/media_streams/h264_picture_decoder.h"
#include "tests/plugins/multi/multi_test_support.h"

namespace multitest {
namespace {

using avifixture::AviHeadSpec;
using avifixture::kStartUs;

// Builds recorder AVI files with the fixture builder, changes one property at a time, such as the
// name, head, audio tag, index or key, and checks what the module reports and hands out. The
// fixture gives tests a folder and writes the key setting anew, since the setting lies in a
// configuration file that outlasts a single test. Files are written first and then opened through
// a handle, on which reads, seeks and steps share one position. The key functions are also called
// directly, and the missing library case runs in a process of its own.
constexpr char kHName[] = "H20160305-101500P1N110.avi";
constexpr char kIName[] = "I20160305-101500P1N110.avi";
// Neither 'H' nor 'I': the head's own length chooses its layout.
constexpr char kMName[] = "M20160305-101500P1N110.avi";
// At 40 ms a picture this makes 2.4 seconds, with a key frame at every tenth picture, so 400 ms
// apart.
constexpr int kAviPictures = 60;

void WriteKeySetting(const std::string& key) {
    // The whole file is replaced, not just this entry. The stream is a temporary that closes at
    // the end of the statement, so the setting is on disk when the function returns.
    std::ofstream(core::ConfigDir() + "Player.ini") << "[AVI]\nKEY=" << key << "\n";
}

class AviReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshFolder("avi");
        // Written before each test because one of the tests below replaces the key with an
        // unusable one.
        WriteKeySetting(avifixture::kTestBuiltInKey);
    }

    // The path is returned even if writing failed; the failure is recorded and the test goes on.
    // Calls with the same name within one test give the same path, so a file opened earlier should
    // be closed before the next write.
    std::string Write(const avifixture::RecorderAviBuilder& builder, const std::string& name = kHName) {
        const std::string path = folder_ + name;
        std::string error;
        EXPECT_TRUE(builder.Write(path, &error)) << error;
        return path;
    }

    std::string folder_;
};

TEST_F(AviReaderTest, EveryFrameComesOutWithItsTypeTimeAndBytes) {
    const auto written = avifixture::StandardAviFrames(kAviPictures);
    for (const char* name : {kHName, kIName}) {
        SCOPED_TRACE(name);
        avifixture::RecorderAviBuilder builder;
        builder.Head({}).Frames(written).FinishCode(name[0] == 'I' ? 1 : 0);
        OpenedFile file(Write(builder, name));
        ASSERT_EQ(file.Result(), 0);
        const ZIDERO_FILE_INFO info = file.Info();
        EXPECT_EQ(uint64_t{info.firstPts}, kStartUs);
        EXPECT_EQ(uint32_t{info.durationMs}, 2400u);  // 60 pictures of 40 ms
        // The frames that should come out: the written list without kind 3, the alarm records.
        // Indexes below refer to this list and not to the written one.
        std::vector<avifixture::AviFrameSpec> handedOut;
        for (const auto& w : written)
            if (w.kind != 3) handedOut.push_back(w);
        const std::vector<FrameCopy> frames = file.ReadAll();
        ASSERT_EQ(frames.size(), handedOut.size());
        // An information frame is handed out with the time of the picture before it, so the last
        // picture's time is carried along. It is updated by pictures only; audio leaves it alone.
        uint64_t lastVideo = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& w = handedOut[i];
            if (w.kind == 0) {
                lastVideo = w.time;
                EXPECT_EQ(frames[i].type, w.key ? 0u : 1u);
                EXPECT_EQ(frames[i].pts, w.time);
                EXPECT_EQ(frames[i].bytes, w.bytes);
            } else if (w.kind == 1) {
                EXPECT_EQ(frames[i].type, 2u);
                EXPECT_EQ(frames[i].audioDetail, 104u);
                // The variant follows the first letter of the name: 1 for 'I' and 0 for 'H'.
                EXPECT_EQ(frames[i].audioVariant, name[0] == 'I' ? 1u : 0u);
                EXPECT_EQ(frames[i].bytes, w.bytes);
            } else {
                // Information blocks become records; alarm records are passed over.
                ASSERT_EQ(w.kind, 2);
                EXPECT_EQ(frames[i].type, 3u);
                EXPECT_EQ(frames[i].pts, lastVideo);
                ZIDERO_EXT_INFO record{};
                // The record may be shorter than the structure but not longer, or the copy below
                // would run past its end. Since the structure starts zeroed, fields beyond a short
                // record read as 0.
                ASSERT_LE(frames[i].bytes.size(), sizeof record);
                memcpy(&record, frames[i].bytes.data(), frames[i].bytes.size());
                EXPECT_NE(record.flags & ZIDERO_EXT_GPS, 0);
            }
        }
    }
}

TEST_F(AviReaderTest, HeadersGiveTheirNamesCountsAndTexts) {
    // Each head is given as raw bytes, so its length alone can select the layout under a name that
    // does not decide it. Heads of 317 and 268 bytes carry their own names and a count of 6; a
    // shorter one gets a count of 8 and the numbered default names.
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
        bool inlineHead;
        uint32_t count;
        std::vector<std::string> names;
        const char* firstText;
    };
    AviHeadSpec withNames;
    withNames.inputNames = {"door", "", "brake"};
    AviHeadSpec shortLayout = withNames;
    shortLayout.length = 268;
    std::vector<uint8_t> small(100, 0);
    // The five letters are copied without a terminator; the zeros already in the buffer end the
    // text.
    memcpy(small.data() + 8, "SMALL", 5);
    const Case cases[] = {
        {"317 bytes", avifixture::BuildAviHead(withNames), false, 6, {"door", "", "brake", ""}, "DEV-A"},
        {"268 bytes", avifixture::BuildAviHead(shortLayout), false, 6, {"door", "", "brake", ""}, "DEV-A"},
        {"below 268", small, true, 8, {"input1", "input2", "input3", "input4"}, "SMALL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        avifixture::RecorderAviBuilder builder = avifixture::StandardAviRecording(10);
        builder.RawHead(c.head, c.inlineHead);
        OpenedFile file(Write(builder, kMName));
        ASSERT_EQ(file.Result(), 0);
        ZIDERO_IO_NAME names{};
        ZIDERO_TERMINAL_INFO terminal{};
        EXPECT_EQ(Module().ZIDERO_FEGetIOName(file.Handle(), &names), 0);
        EXPECT_EQ(Module().ZIDERO_FEGetTerminalInfo(file.Handle(), &terminal), 0);
        EXPECT_EQ(names.count, c.count);
        // An empty name inside the list stays empty: the second input reads as "" and not as
        // "input2". The fourth was not given and is empty too, although the count is 6.
        for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(std::string(names.names[i]), c.names[i]) << i;
        EXPECT_EQ(std::string(terminal.texts[0]), c.firstText);
        const uint8_t* head = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(Module().ZIDERO_FEGetVideoHead(file.Handle(), &head, &length), 0);
        // The 100-byte head is reported with 268 bytes, the same length as the short layout.
        EXPECT_EQ(length, c.head.size() == 317 ? 317u : 268u);
    }
}

TEST_F(AviReaderTest, FormatTagsGiveTheAudioTypes) {
    const struct {
        uint32_t tag;
        int audioType;
    } cases[] = {{6, 10}, {7, 11}, {69, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        avifixture::RecorderAviBuilder builder = avifixture::StandardAviRecording(10);
        builder.Audio(c.tag, 64);
        OpenedFile file(Write(builder));
        ASSERT_EQ(file.Result(), 0);
        ZIDERO_WAVE_FORMAT format{};
        // The types start at -1, so an export that returned 0 without filling them in would fail
        // the comparison, even where 0 is the expected value.
        int frameBytes = 0, audioType = -1, audioExtra = -1;
        EXPECT_EQ(Module().ZIDERO_FEGetWaveFormat(file.Handle(), &format, &frameBytes, &audioType, &audioExtra), 0);
        EXPECT_EQ(audioType, c.audioType);
        EXPECT_EQ(audioExtra, 0);
    }
}

TEST_F(AviReaderTest, InformationUnitsFollowTheBaseName) {
    // The builder stores speed units as they are (0, km/h): names beginning
    // with 'H' or 'I' read them inverted.
    const struct {
        const char* name;
        uint32_t speedUnit;
    } cases[] = {{kHName, 1}, {kIName, 1}, {kMName, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile file(Write(avifixture::StandardAviRecording(10), c.name));
        ASSERT_EQ(file.Result(), 0);
        // Guards against a pass without evidence: if no information frame came out, the unit would
        // not have been compared at all.
        bool found = false;
        for (const FrameCopy& frame : file.ReadAll()) {
            if (frame.type != ZIDERO_FRAME_INFO) continue;
            ExtInfoBlocks blocks;
            ASSERT_TRUE(FindExtInfoBlocks(frame.bytes.data(), frame.bytes.size(), blocks));
            EXPECT_EQ(blocks.gps.speedUnit, c.speedUnit);
            found = true;
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(AviReaderTest, SeeksAndCrossedStepsOnAKnownGop) {
    OpenedFile file(Write(avifixture::StandardAviRecording(kAviPictures)));
    ASSERT_EQ(file.Result(), 0);
    void* handle = file.Handle();
    // Key frames lie at 0, 400, 800, 1200 and 1600 ms and so on. A seek to 1500 ms settles on the
    // one before it, 1200 ms, and returns that time.
    EXPECT_EQ(Module().ZIDERO_FESeekIFrameAndGetPts(handle, kStartUs + 1500000), kStartUs + 1200000);
    ZIDERO_FRAME frame{};
    ASSERT_EQ(Module().ZIDERO_FEReadFrame(handle, &frame, nullptr), 0);
    EXPECT_EQ(frame.pts, kStartUs + 1200000);
    EXPECT_EQ(frame.type, 0u);
    // The interface's backward step yields the next key frame, its forward
    // step the one before.
    ASSERT_EQ(Module().ZIDERO_FEBackwardIFrame(handle, &frame, nullptr), 0);
    EXPECT_EQ(frame.pts, kStartUs + 1600000);
    ASSERT_EQ(Module().ZIDERO_FEForwardIFrame(handle, &frame, nullptr), 0);
    EXPECT_EQ(frame.pts, kStartUs + 1200000);
    // Time 0 leads to the first key frame, the same place the seek to the beginning reaches.
    EXPECT_EQ(Module().ZIDERO_FESeekIFrame(handle, 0), 0);
    ASSERT_EQ(Module().ZIDERO_FEReadFrame(handle, &frame, nullptr), 0);
    EXPECT_EQ(frame.pts, kStartUs);
    EXPECT_EQ(Module().ZIDERO_FESeekBegin(handle), 0);
    ASSERT_EQ(Module().ZIDERO_FEReadFrame(handle, &frame, nullptr), 0);
    EXPECT_EQ(frame.pts, kStartUs);
    EXPECT_EQ(Module().ZIDERO_HasGPS(handle), 0);
}

// The file information's duration reaches behind the last picture, not to
// the last whole second; a finished file that lost its key index with its
// end is read to its last whole picture.
TEST_F(AviReaderTest, TheDurationReachesBehindTheLastPicture) {
    // 240 pictures last 9600 ms and 15 last 600 ms. Neither is a whole number of seconds, and the
    // second is under one, so a duration rounded down to seconds would show at once.
    struct Case {
        const char* name;
        int pictures;
        bool cutIndex;
    };
    for (const Case& c : {Case{kHName, 240, false}, Case{kIName, 240, false}, Case{kHName, 15, false},
                          Case{kIName, 15, false}, Case{kHName, 240, true}, Case{kIName, 240, true}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.pictures) + (c.cutIndex ? " cut" : ""));
        const std::string path = Write(avifixture::StandardAviRecording(c.pictures), c.name);
        if (c.cutIndex) {
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The file is cut at the last place where the index tag stands, as the same four bytes
            // might also turn up earlier in picture data. If the tag is not found, the offset
            // becomes -1, truncate refuses it and the test stops here.
            ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes.rfind("aidx"))), 0);
        }
        OpenedFile file(path);
        ASSERT_EQ(file.Result(), 0);
        EXPECT_EQ(file.Info().durationMs, static_cast<uint32_t>(c.pictures * 40));
        int pictures = 0;
        // Types 0 and 1 are key and other pictures; audio and information frames are not counted.
        for (const FrameCopy& frame : file.ReadAll()) pictures += frame.type <= 1 ? 1 : 0;
        EXPECT_EQ(pictures, c.pictures);
    }
}

TEST_F(AviReaderTest, AnFfmpegFileNamedLikeARecordingFallsBackAndReads) {
    std::string annexB;
    mediastreams::H264Options options;
    options.gop = 10;
    for (const auto& picture : mediastreams::NumberedH264Pictures(30, options))
        annexB.append(picture.bytes.begin(), picture.bytes.end());
    const std::string stream = folder_ + "in.h264";
    // The temporary stream is closed at the end of this statement, so the data is complete before
    // ffmpeg reads it.
    std::ofstream(stream, std::ios::binary) << annexB;
    int status = -1;
    // The stream is copied and not encoded again, which is what allows the first picture to be
    // compared byte for byte with the generated one. The result carries a recorder's name but was
    // not made by the recorder builder.
    RunCommand("ffmpeg -v error -f h264 -framerate 25 -i '" + stream + "' -c copy '" + folder_ + kHName + "'",
               &status);
    ASSERT_EQ(status, 0);
    OpenedFile file(folder_ + kHName);
    ASSERT_EQ(file.Result(), 0);
    const std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(frames[0].type, 0u);
    EXPECT_EQ(frames[0].bytes, mediastreams::NumberedH264Pictures(30, options)[0].bytes);
}

TEST_F(AviReaderTest, ADamagedExtendedHeaderOpensWithTheFirstFramesTime) {
    // "*Extend*" announces a chunk that is not there.
    avifixture::RecorderAviBuilder builder = avifixture::StandardAviRecording(10);
    std::vector<uint8_t> marker(8);
    memcpy(marker.data(), "*Extend*", 8);
    builder.RawHead(marker, true);
    OpenedFile file(Write(builder));
    ASSERT_EQ(file.Result(), 0);
    EXPECT_EQ(uint64_t{file.Info().firstPts}, kStartUs);
}

class ProtectedAviTest : public AviReaderTest {
protected:
    // The key of the file is set through its head, while the built-in key comes from the setting
    // written in the fixture's SetUp. Reading the file key needs both.
    std::string WriteProtected() {
        AviHeadSpec head;
        head.fileKey = "k3y";
        return Write(avifixture::StandardAviRecording(10, head));
    }
};

TEST_F(ProtectedAviTest, TheFileKeyDecidesAndDeciphersKeyFrames) {
    const std::string path = WriteProtected();
    mediastreams::H264Options options;
    options.gop = 10;
    const std::vector<uint8_t>& plain = mediastreams::NumberedH264Pictures(10, options)[0].bytes;
    // With the last argument 1 and no keys the file is refused with 2. With a list of keys a wrong
    // one does not end the attempt: "wrong" is passed over and "k3y" opens the file. With 0 it
    // opens without a key, its texts are readable, and the key frame comes out as stored, still
    // enciphered.
    EXPECT_EQ(OpenedFile(path, {}, 1).Result(), 2);
    {
        OpenedFile file(path, {"wrong", "k3y"}, 1);
        ASSERT_EQ(file.Result(), 0);
        ZIDERO_FRAME frame{};
        ASSERT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 0);
        EXPECT_EQ(Copy(frame).bytes, plain);
        EXPECT_EQ(mediastreams::DecodeFrameNumber(frame.data, frame.size), 0);
    }
    {
        OpenedFile file(path, {}, 0);
        ASSERT_EQ(file.Result(), 0);
        ZIDERO_TERMINAL_INFO terminal{};
        EXPECT_EQ(Module().ZIDERO_FEGetTerminalInfo(file.Handle(), &terminal), 0);
        EXPECT_EQ(std::string(terminal.texts[0]), "DEV-A");
        ZIDERO_FRAME frame{};
        ASSERT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 0);
        EXPECT_EQ(Copy(frame).bytes, avifixture::EncipherKeyFrame(plain, "k3y"));
    }
    std::vector<std::pair<std::string, std::string>> files;
    std::ifstream log;
    int status = -1;
    // Neither key may appear in any file below the state folder. The trailing "|| true" is there
    // because grep reports failure when it finds nothing, which is the outcome wanted here.
    // XDG_STATE_HOME must be set, as a string cannot be built from a null pointer.
    const std::string found =
        RunCommand("grep -rl -e k3y -e " + std::string(avifixture::kTestBuiltInKey) + " '" +
                       std::string(getenv("XDG_STATE_HOME")) + "' || true",
                   &status);
    EXPECT_EQ(found, "");
}

TEST_F(ProtectedAviTest, WithoutTheKeySettingTheFileKeyIsUnknown) {
    const std::string path = WriteProtected();
    // A key of this length is not accepted, and the program folder is pointed at a bare one, so no
    // built-in key is found. Both are put back before the second half, where the same file gives
    // up its key. The failed lookup must therefore not be remembered within the process.
    WriteKeySetting("short");
    core::SetProgramFolderForTesting(FreshFolder("bare_program"));
    EXPECT_EQ(AviBuiltInKey(), "");
    char key[kAviFileKeySize] = {};
    EXPECT_FALSE(AviReadFileKey(path.c_str(), key));
    core::SetProgramFolderForTesting("");
    WriteKeySetting(avifixture::kTestBuiltInKey);
    EXPECT_TRUE(AviReadFileKey(path.c_str(), key));
    EXPECT_STREQ(key, "k3y");
    EXPECT_TRUE(AviExtHeaderIsEnciphered(path.c_str()));
}

TEST(AviKeyFrameTest, DecipheringTouchesTheFirstWholeBlocksOnly) {
    const std::vector<uint8_t> plain = [] {
        std::vector<uint8_t> bytes(100);
        // 7 and 256 have no common factor, so the 100 values are all different and a shifted or
        // swapped block would be noticed.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
        return bytes;
    }();
    struct Case {
        const char* what;
        const char* key;
        size_t length;
        int result;
        // An upper bound and not an exact count, because an enciphered byte can happen to equal
        // the plain one. Two blocks of 16 bytes give 32; of 20 bytes only the first 16 can change
        // and the last 4 stay as stored.
        size_t changed;  // bytes that differ from the stored ones
    };
    const Case cases[] = {
        {"100 bytes: two blocks", "k3y", 100, 0, 32},
        {"20 bytes: one block, the tail as stored", "k3y", 20, 0, 16},
        {"17 characters", "abcdefghijklmnopq", 100, kAviDecryptBadKey, 0},
        {"empty key", "", 100, kAviDecryptBadKey, 0},
        {"16 characters", "abcdefghijklmnop", 100, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the key under test is to be refused, the data is enciphered with "x" instead, so
        // the builder is not handed a key of unusable length.
        std::vector<uint8_t> stored = avifixture::EncipherKeyFrame(
            std::vector<uint8_t>(plain.begin(), plain.begin() + c.length), c.result == 0 ? c.key : "x");
        // Deciphering works in place, so the stored bytes are kept for counting the changes.
        const std::vector<uint8_t> before = stored;
        EXPECT_EQ(AviDecryptKeyFrame(stored.data(), stored.size(), c.key), c.result);
        if (c.result == 0) {
            EXPECT_EQ(stored, std::vector<uint8_t>(plain.begin(), plain.begin() + c.length));
        }
        size_t changed = 0;
        for (size_t i = 0; i < stored.size(); ++i) changed += stored[i] != before[i];
        EXPECT_LE(changed, c.changed);
        if (c.result != 0) {
            // A refused key must leave the buffer exactly as it was, not partly deciphered.
            EXPECT_EQ(stored, before);
        }
    }
    EXPECT_EQ(AviDecryptKeyFrame(nullptr, 10, "k"), kAviDecryptNoData);
}

}  // namespace
}  // namespace multitest

namespace multitest {
namespace {

// In a fresh process (no library loaded yet) whose program folder holds
// neither AVI library.
TEST(AviLibraryTest, WithoutTheLibraryTheCheckFailsWithOneLine) {
    // This style starts the test program again for the death test instead of continuing in a
    // forked copy, so a library loaded by an earlier test is not present. The lines before the
    // exit check run in that new process as well, and the recording is written there again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = FreshFolder("avi_no_library");
    std::string error;
    ASSERT_TRUE(avifixture::StandardAviRecording(10).Write(folder + kHName, &error)) << error;
    // The child exits with 0 only if the check returned 1 and the message was found exactly once.
    // The log instance is destroyed before the search. grep prints each match on its own line, so
    // two messages in one line of the log would count as two.
    EXPECT_EXIT(
        {
            core::SetProgramFolderForTesting(FreshFolder("bare_program_folder"));
            CFileSearchQEL search;
            const int result = search.CheckOneFile((folder + kHName).c_str(), 0, nullptr, 0, 0, nullptr, nullptr);
            CLog::DestroyInstance();
            int status = 0;
            const std::string count = RunCommand(
                "grep -rho 'load dll failed' '" + std::string(getenv("XDG_STATE_HOME")) + "' | wc -l", &status);
            _exit(result == 1 && count == "1\n" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace multitest
