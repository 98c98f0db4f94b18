// Recorder files that lost their end, read through both libraries: with the
// key index gone, half there, pointing past the end, or the data cut inside
// a picture, every whole frame is read and the duration is what was read.
// One damaged chunk head mid-file (a size past the file, zero, an id of no
// chunk) loses that picture alone.
// A duration reaches behind the last picture, also for files shorter than a
// second and for plain AVI files.
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_frame_cursor.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/outside/aviro/aviro_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/tool_run.h"

namespace avitest {
namespace {

using avifixture::kStartUs;

constexpr int kCutPictures = 60;
constexpr uint64_t kIntervalUs = 40000;

int VideoFrames(const std::vector<ReadFrame>& frames) {
    int count = 0;
    for (const ReadFrame& frame : frames) count += frame.type == kAviFrameVideo ? 1 : 0;
    return count;
}

// Where the chunk of each picture starts, read through aviro_core.
std::vector<AviFrameHead> PictureChunks(const std::string& path) {
    std::vector<AviFrameHead> pictures;
    AviContext* context = AviOpenRead(path.c_str(), AviOpenOptions{});
    if (context == nullptr) return pictures;
    AviFrameCursor cursor(*context);
    std::vector<uint8_t> buffer(512000);
    AviFrameHead head;
    while (cursor.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), head) > 0)
        if (head.type == kAviFrameVideo) pictures.push_back(head);
    AviClose(context);
    return pictures;
}

struct Damage {
    const char* name;
    // The file's bytes changed; `chunks` are the whole file's pictures.
    std::function<void(std::string& bytes, const std::vector<AviFrameHead>& chunks)> apply;
    int pictures;     // the whole pictures left
    int spanned = 0;  // the pictures the duration spans; 0: as many as are left
};

// Picture 33's chunk head (not a key picture's) with `value` at `offset`
// bytes into it.
void DamageHead(std::string& bytes, const std::vector<AviFrameHead>& chunks, size_t offset, uint32_t value) {
    memcpy(&bytes[chunks[33].chunkOffset + offset], &value, 4);
}

const Damage kDamages[] = {
    {"whole", [](std::string&, const std::vector<AviFrameHead>&) {}, kCutPictures},
    {"index gone", [](std::string& bytes, const std::vector<AviFrameHead>&) { bytes.resize(bytes.rfind("aidx")); },
     kCutPictures},
    {"index half there",
     [](std::string& bytes, const std::vector<AviFrameHead>&) {
         const size_t at = bytes.rfind("kidx");
         uint32_t size = 0;
         memcpy(&size, bytes.data() + at + 4, 4);
         bytes.resize(at + 8 + size / 2);
     },
     kCutPictures},
    {"last bytes of the index", [](std::string& bytes, const std::vector<AviFrameHead>&) { bytes.resize(bytes.size() - 7); },
     kCutPictures},
    {"index points past the end",
     [](std::string& bytes, const std::vector<AviFrameHead>&) {
         const size_t at = bytes.rfind("kidx");
         uint32_t size = 0, past = static_cast<uint32_t>(bytes.size() + 1000);
         memcpy(&size, bytes.data() + at + 4, 4);
         memcpy(&bytes[at + 8 + size - 16], &past, 4);
     },
     kCutPictures},
    {"data cut inside a picture",
     [](std::string& bytes, const std::vector<AviFrameHead>& chunks) {
         bytes.resize(chunks[37].dataOffset + chunks[37].size / 2);
     },
     37},
    {"data cut inside a time chunk",
     [](std::string& bytes, const std::vector<AviFrameHead>& chunks) {
         bytes.resize(chunks[41].dataOffset + chunks[41].size + 12);
     },
     41},
    // One damaged chunk head mid-file: every picture after it is read.
    {"chunk size past the file",
     [](std::string& bytes, const std::vector<AviFrameHead>& chunks) { DamageHead(bytes, chunks, 4, 0x7ffffff0); },
     kCutPictures - 1, kCutPictures},
    {"chunk size zero", [](std::string& bytes, const std::vector<AviFrameHead>& chunks) { DamageHead(bytes, chunks, 4, 0); },
     kCutPictures - 1, kCutPictures},
    {"unknown chunk id",
     [](std::string& bytes, const std::vector<AviFrameHead>& chunks) { DamageHead(bytes, chunks, 0, 0x01000000); },
     kCutPictures - 1, kCutPictures},
};

struct CutCase {
    const char* library;
    Damage damage;
};

std::vector<CutCase> CutCases() {
    std::vector<CutCase> cases;
    for (const char* library : {"Aviro", "Aviro_Normal"})
        for (const Damage& damage : kDamages) cases.push_back({library, damage});
    return cases;
}

class CutFileTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutFileTest, EveryWholePictureIsReadAndTheDurationIsWhatWasRead) {
    AviroApi& api = Library(GetParam().library);
    const std::string path = FreshPath("H20160305-101500P1N110.avi");
    ASSERT_EQ(WriteThroughLibrary(api, path, {}, avifixture::StandardAviFrames(kCutPictures)), 0);
    const std::vector<AviFrameHead> chunks = PictureChunks(path);
    ASSERT_EQ(chunks.size(), static_cast<size_t>(kCutPictures));
    std::string bytes = testsupport::ReadFile(path);
    GetParam().damage.apply(bytes, chunks);
    testsupport::WriteFile(path, bytes);

    AviroReader* reader = api.openFile(path.c_str());
    ASSERT_NE(reader, nullptr);
    const int pictures = GetParam().damage.pictures;
    ASSERT_EQ(api.seekFirstIFrame(reader), 0);
    const std::vector<ReadFrame> frames = ReadAll(api, reader);
    EXPECT_EQ(VideoFrames(frames), pictures);
    const int spanned = GetParam().damage.spanned != 0 ? GetParam().damage.spanned : pictures;
    EXPECT_EQ(api.totalUs(reader), kIntervalUs * static_cast<uint64_t>(spanned));
    uint64_t found = 0;
    ASSERT_EQ(api.seekIFrame(reader, UINT64_MAX, &found), 0);
    EXPECT_EQ(found, kStartUs + kIntervalUs * ((pictures - 1) / 10 * 10)) << "the last key frame read";
    api.closeFile(reader);
}

INSTANTIATE_TEST_SUITE_P(Damages, CutFileTest, ::testing::ValuesIn(CutCases()), [](const auto& info) {
    std::string name = std::string(info.param.library) + "_" + info.param.damage.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// 9.6 s and 0.6 s: the whole seconds of the one call and the microseconds
// of the other both count to behind the last picture.
TEST(AviDurationTest, TheDurationReachesBehindTheLastPicture) {
    for (const int pictures : {240, 15}) {
        for (const char* library : {"Aviro", "Aviro_Normal"}) {
            SCOPED_TRACE(std::string(library) + " " + std::to_string(pictures));
            AviroApi& api = Library(library);
            const std::string path = FreshPath("H20160305-101500P1N110.avi");
            ASSERT_EQ(WriteThroughLibrary(api, path, {}, avifixture::StandardAviFrames(pictures)), 0);
            AviroReader* reader = api.openFile(path.c_str());
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(api.totalUs(reader), kIntervalUs * static_cast<uint64_t>(pictures));
            EXPECT_EQ(api.totalTime(reader), pictures * 40 / 1000);
            EXPECT_EQ(VideoFrames(ReadAll(api, reader)), pictures);
            api.closeFile(reader);
        }
        SCOPED_TRACE("plain " + std::to_string(pictures));
        mediastreams::H264Options options;
        options.gop = 10;
        std::string annexB;
        for (const auto& picture : mediastreams::NumberedH264Pictures(pictures, options))
            annexB.append(picture.bytes.begin(), picture.bytes.end());
        const std::string stream = FreshPath("in.h264"), plain = FreshPath("plain.avi");
        testsupport::WriteFile(stream, annexB);
        ASSERT_EQ(testsupport::RunTool({"ffmpeg", "-v", "error", "-f", "h264", "-framerate", "25", "-i", stream, "-c",
                                        "copy", plain})
                      .exitCode,
                  0);
        AviroApi& api = Library("Aviro_Normal");
        AviroReader* reader = api.openFile(plain.c_str());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(api.totalUs(reader), kIntervalUs * static_cast<uint64_t>(pictures));
        EXPECT_EQ(VideoFrames(ReadAll(api, reader)), pictures);
        api.closeFile(reader);
    }
}

}  // namespace
}  // namespace avitest
