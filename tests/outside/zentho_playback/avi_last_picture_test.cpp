// AVI recordings through the engine and avsrc_multi, played and converted to
// their last picture: files of 9.6 s and 0.6 s from both AVI libraries and a
// plain one, a range the engine exported and opened again, and an AVI the
// engine wrote, cut at several points, which plays every whole picture and
// converts to as many pictures as ffprobe reads of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/folders.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"

namespace playbacktest {
namespace {

// Far behind every file here: the conversion ends with the file.
constexpr int kWholeFileMs = 60000;

std::vector<int> Sequence(int from, int to) {
    std::vector<int> numbers;
    for (int number = from; number <= to; ++number) numbers.push_back(number);
    return numbers;
}

int ProbedFrames(const std::string& path) {
    const testsupport::ToolOutput probe =
        testsupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames", "-of", "csv=p=0", path});
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    return std::atoi(probe.out.c_str());
}

// The video packets ffprobe reads whole: a picture cut by the end of the file
// comes as a shorter packet than its chunk says (and -count_frames decodes
// it with what is there), but it is not a whole picture.
int ProbedWholePictures(const std::string& path) {
    const testsupport::ToolOutput probe =
        testsupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pos,size",
                              "-of", "csv=p=0", path});
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    const std::string bytes = testsupport::ReadFile(path);
    int whole = 0;
    std::istringstream lines(probe.out);
    for (std::string line; std::getline(lines, line);) {
        uint32_t size = 0, chunkSize = 0;
        uint64_t pos = 0;
        if (std::sscanf(line.c_str(), "%" SCNu32 ",%" SCNu64, &size, &pos) != 2 || pos < 4 || pos > bytes.size())
            continue;
        memcpy(&chunkSize, bytes.data() + pos - 4, 4);
        if (chunkSize == size) ++whole;
    }
    return whole;
}

class AviLastPictureTest : public ConvertTest {
protected:
    void SetUp() override {
        if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_multi.so"))
            GTEST_SKIP() << "avsrc_multi.so is not built";
        ConvertTest::SetUp();
        folder_ = testsupport::HomeRoot() + "/avi_last_picture/";
        testsupport::RemoveTree(folder_);
        core::MakeFolders(folder_, 0700);
    }

    // The pictures presented while the file plays from its start in steps
    // of a frame interval to past its end, each once.
    std::vector<int> Played(const std::string& path) {
        const int handle = Open(RecorderGroup({path}));
        if (handle == 0) return {};
        ZIDERO_FILE_INFO info{};
        EXPECT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
        Sink(0).Reset();
        EXPECT_EQ(AVPLAY_Play(handle), 0);
        Settle();
        AdvanceInSteps(static_cast<int64_t>(info.durationMs) + 400, kFrameIntervalMs);
        EXPECT_EQ(AVPLAY_CloseFile(handle), 0);
        std::vector<int> numbers;
        for (const int number : Sink(0).Numbers())
            if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
        return numbers;
    }

    // [fromMs, toMs) of the file converted into `output`; the end call seen.
    std::pair<int, int> Converted(const std::string& path, int fromMs, int toMs, const std::string& output) {
        int handle = kUnset;
        EXPECT_EQ(OpenConvert(RecorderGroup({path}), &handle), 0);
        return ConvertAndWait(handle, fromMs, toMs, output).back();
    }

    int PicturesRead(const std::string& path) {
        int pictures = 0;
        ReadRecorderFile(path, [&](const zentho::ChannelReader&, const zentho::MediaFrame& frame) {
            pictures += frame.kind == zentho::MediaFrame::Kind::Video ? 1 : 0;
        });
        return pictures;
    }

    std::string folder_;
};

struct LengthCase {
    const char* kind;
    int pictures;
};

TEST_F(AviLastPictureTest, EveryPictureOfShortAndUnevenFilesPlaysAndConverts) {
    for (const LengthCase c : {LengthCase{"recorder", 240}, LengthCase{"recorder", 15}, LengthCase{"normal", 240},
                               LengthCase{"normal", 15}, LengthCase{"plain", 240}, LengthCase{"plain", 15}}) {
        const std::string kind = c.kind;
        SCOPED_TRACE(kind + " " + std::to_string(c.pictures));
        // 'I' names are read by the normal library; plain files fall back on it.
        const std::string path = folder_ + (kind == "normal" ? "I" : "H") + "20160305-101500P1N110.avi";
        if (kind == "plain") {
            mediastreams::H264Options options;
            options.gop = 10;
            std::string annexB;
            for (const auto& picture : mediastreams::NumberedH264Pictures(c.pictures, options))
                annexB.append(picture.bytes.begin(), picture.bytes.end());
            testsupport::WriteFile(folder_ + "in.h264", annexB);
            unlink(path.c_str());
            ASSERT_EQ(testsupport::RunTool({"ffmpeg", "-v", "error", "-f", "h264", "-framerate", "25", "-i",
                                            folder_ + "in.h264", "-c", "copy", path})
                          .exitCode,
                      0);
        } else {
            std::string error;
            ASSERT_TRUE(avifixture::StandardAviRecording(c.pictures).FinishCode(kind == "normal" ? 1 : 0).Write(path, &error))
                << error;
        }
        const std::vector<int> all = Sequence(0, c.pictures - 1);
        EXPECT_EQ(Played(path), all);
        const std::string mp4 = folder_ + "whole.mp4";
        ASSERT_EQ(Converted(path, 0, kWholeFileMs, mp4), std::make_pair(1, 0));
        EXPECT_EQ(DecodedNumbers(mp4), all);
    }
}

// The range holds its start and not its end: 0 to 2,000 ms of 25 pictures a
// second is 50 pictures, and a range exported to AVI plays and converts whole
// when opened again.
TEST_F(AviLastPictureTest, AnExportedRangeOpensAgainWithEveryPicture) {
    const std::string source = folder_ + "H20160305-101500P1N110.avi";
    std::string error;
    ASSERT_TRUE(avifixture::StandardAviRecording(240).Write(source, &error)) << error;
    const std::string start = folder_ + "start.mp4";
    ASSERT_EQ(Converted(source, 0, 2000, start), std::make_pair(1, 0));
    EXPECT_EQ(DecodedNumbers(start), Sequence(0, 49));

    core::MakeFolders(folder_ + "copy/", 0700);
    const std::string copy = folder_ + "copy/H20160305-101502P1N110.avi";
    ASSERT_EQ(Converted(source, 2000, 4500, copy), std::make_pair(1, 0));
    ASSERT_EQ(PicturesRead(copy), 63);
    const std::vector<int> exported = Sequence(50, 112);
    EXPECT_EQ(Played(copy), exported);
    const std::string mp4 = folder_ + "copy.mp4";
    ASSERT_EQ(Converted(copy, 0, kWholeFileMs, mp4), std::make_pair(1, 0));
    EXPECT_EQ(DecodedNumbers(mp4), exported);
}

// The file offset of the head of the video chunk of picture `index` (counted
// from 0; the empty chunks of ffmpeg's AVIs hold no picture).
size_t VideoChunkHead(const std::string& bytes, const char* id, int index) {
    size_t at = bytes.find("movi");
    for (int seen = -1; seen < index && at != std::string::npos;) {
        at = bytes.find(id, at + 1);
        uint32_t size = 0;
        if (at != std::string::npos && at + 8 <= bytes.size()) memcpy(&size, bytes.data() + at + 4, 4);
        if (size != 0) ++seen;
    }
    return at;
}

// One damaged chunk head mid-file, in a recorder's AVI and in a plain one:
// its picture alone is lost; every picture after it plays and converts.
TEST_F(AviLastPictureTest, ADamagedChunkHeadLosesOnlyItsPicture) {
    constexpr int kPictures = 250;
    struct Damage {
        const char* name;
        size_t offset;  // into the chunk head
        uint32_t value;
    };
    const Damage damages[] = {{"size past the file", 4, 0x7ffffff0}, {"size zero", 4, 0}, {"unknown id", 0, 0x01000000}};
    for (const char* kind : {"recorder", "plain"}) {
        const std::string path = folder_ + "H20160305-101500P1N110.avi";
        unlink(path.c_str());
        if (std::string(kind) == "plain") {
            std::string annexB;
            mediastreams::H264Options options;
            options.gop = 10;
            for (const auto& picture : mediastreams::NumberedH264Pictures(kPictures, options))
                annexB.append(picture.bytes.begin(), picture.bytes.end());
            testsupport::WriteFile(folder_ + "in.h264", annexB);
            ASSERT_EQ(testsupport::RunTool({"ffmpeg", "-v", "error", "-f", "h264", "-framerate", "25", "-i",
                                            folder_ + "in.h264", "-c", "copy", path})
                          .exitCode,
                      0);
        } else {
            std::string error;
            ASSERT_TRUE(avifixture::StandardAviRecording(kPictures).Write(path, &error)) << error;
        }
        const std::string whole = testsupport::ReadFile(path);
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(kind) + ", " + damage.name);
            std::string bytes = whole;
            const size_t head = VideoChunkHead(bytes, std::string(kind) == "plain" ? "00dc" : "00db", 103);
            ASSERT_NE(head, std::string::npos);
            memcpy(&bytes[head + damage.offset], &damage.value, 4);
            testsupport::WriteFile(path, bytes);
            EXPECT_EQ(PicturesRead(path), kPictures - 1);
            const std::string mp4 = folder_ + "damaged.mp4";
            ASSERT_EQ(Converted(path, 0, kWholeFileMs, mp4), std::make_pair(1, 0));
            EXPECT_EQ(ProbedFrames(mp4), kPictures - 1);
        }
    }
}

struct CutCase {
    const char* name;
    // Where the file is cut, from its bytes.
    size_t (*cutAt)(const std::string& bytes);
    bool everyPicture;  // the cut took only index bytes
};

const CutCase kCuts[] = {
    {"index gone", [](const std::string& bytes) { return bytes.rfind("aidx"); }, true},
    {"index half there",
     [](const std::string& bytes) {
         const size_t at = bytes.rfind("kidx");
         uint32_t size = 0;
         memcpy(&size, bytes.data() + at + 4, 4);
         return at + 8 + size / 2;
     },
     true},
    {"last bytes gone", [](const std::string& bytes) { return bytes.size() - 976; }, true},
    {"data cut at 6 %", [](const std::string& bytes) { return bytes.size() * 6 / 100; }, false},
    {"data cut at 55 %", [](const std::string& bytes) { return bytes.size() * 55 / 100; }, false},
    {"data cut at 94 %", [](const std::string& bytes) { return bytes.size() * 94 / 100; }, false},
};

TEST_F(AviLastPictureTest, AnEngineWrittenAviCutAnywherePlaysAndConvertsEveryWholePicture) {
    const std::string source = folder_ + "source/H20160305-101500P1N110.avi";
    core::MakeFolders(folder_ + "source/", 0700);
    std::string error;
    ASSERT_TRUE(avifixture::StandardAviRecording(250).Write(source, &error)) << error;
    const std::string written = folder_ + "H20160305-101500P1N110.avi";
    ASSERT_EQ(Converted(source, 0, kWholeFileMs, written), std::make_pair(1, 0));
    const std::string bytes = testsupport::ReadFile(written);
    ASSERT_EQ(PicturesRead(written), 250);

    for (const CutCase& cut : kCuts) {
        SCOPED_TRACE(cut.name);
        const std::string path = folder_ + "H20160305-101600P1N110.avi";
        testsupport::WriteFile(path, bytes.substr(0, cut.cutAt(bytes)));
        const int probed = ProbedFrames(path), whole = ProbedWholePictures(path);
        ASSERT_GT(whole, 0);
        if (cut.everyPicture) EXPECT_EQ(whole, 250);
        EXPECT_LE(probed - whole, 1) << "at most the picture the cut went through";
        EXPECT_EQ(PicturesRead(path), whole);
        EXPECT_EQ(Played(path), Sequence(0, whole - 1));
        const std::string mp4 = folder_ + "cut.mp4";
        ASSERT_EQ(Converted(path, 0, kWholeFileMs, mp4), std::make_pair(1, 0));
        EXPECT_EQ(ProbedFrames(mp4), whole);
        EXPECT_EQ(DecodedNumbers(mp4), Sequence(0, whole - 1));
    }
}

}  // namespace
}  // namespace playbacktest
