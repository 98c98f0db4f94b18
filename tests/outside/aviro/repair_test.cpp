// Repairing a recording cut mid-write: the finished file replaces it only
// when complete, opens in the reader and in ffprobe, and holds every
// complete frame; a file that cannot be repaired stays as it was.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_frame_cursor.h"
#include "outside/aviro/avi_repair.h"
#include "tests/support/tool_run.h"
#include "tests/outside/aviro/aviro_test_support.h"
#include "tests/support/test_files.h"

namespace avitest {
namespace {

// Builds recordings that lack their finishing step, damages them, runs the repair and compares the
// file before and after. One test cuts off the end and expects the repaired file to give the same
// frames through the cursor, matching counts in ffprobe and a reader that opens in the library.
// The other spoils the video format and expects an error with the file unchanged. Frames are held
// by value with their bytes, so whole recordings compare with one equality.
struct RepairFrame {
    int type;
    int key;
    uint64_t time;
    std::vector<uint8_t> bytes;
    bool operator==(const RepairFrame&) const = default;
};

// Reads through the cursor directly and leaves out the header record, so that the lists hold media
// frames alone. If the file does not open, the list is empty and variantCode keeps the caller's
// value.
std::vector<RepairFrame> FramesOf(const std::string& path, uint32_t* variantCode) {
    std::vector<RepairFrame> frames;
    AviContext* context = AviOpenRead(path.c_str(), {});
    EXPECT_NE(context, nullptr);
    if (context == nullptr) return frames;
    *variantCode = context->variantCode;
    AviFrameCursor cursor(*context);
    std::vector<uint8_t> buffer(512000);
    AviFrameHead head;
    while (cursor.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), head) > 0)
        if (head.type != kAviFrameExtHeader)
            frames.push_back({head.type, head.key, head.time, {buffer.begin(), buffer.begin() + head.size}});
    AviClose(context);
    return frames;
}

TEST(RepairTest, AFileCutMidWriteIsFinishedWithEveryCompleteFrame) {
    const std::string path = FreshPath("H20160305-101500P1N110.avi");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A recorder stopped mid-way: its last chunk half written.
        const bool written = avifixture::StandardAviRecording(60).Unfinished().Write(path);
        const std::string bytes = testsupport::ReadFile(path);
        if (!written || truncate(path.c_str(), static_cast<off_t>(bytes.size() - 2000)) != 0) _exit(1);
        // _exit ends the child here with its result as the status; returning would carry it on
        // into the parent's checks and the remaining tests.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // 9 is neither of the expected codes, 2 for the unfinished file and 1 for the repaired one, so
    // a code that was not filled in fails.
    uint32_t before = 9, after = 9;
    const std::vector<RepairFrame> complete = FramesOf(path, &before);
    EXPECT_EQ(before, 2u);
    // Two files that both fail to open would also give equal, empty lists; this bound rules that
    // out.
    ASSERT_GT(complete.size(), 100u);

    ASSERT_EQ(AviRepairFile(path.c_str()), 0);
    EXPECT_EQ(FramesOf(path, &after), complete);
    EXPECT_EQ(after, 1u);
    const testsupport::ToolOutput probe = testsupport::RunTool({"ffprobe", "-v", "quiet", "-count_packets", "-show_entries",
                                                        "stream=nb_read_packets", "-of", "csv=p=0", path});
    EXPECT_EQ(probe.exitCode, 0);
    size_t video = 0, audio = 0;
    for (const RepairFrame& frame : complete) {
        video += frame.type == kAviFrameVideo;
        audio += frame.type == kAviFrameAudio;
    }
    EXPECT_EQ(probe.out, std::to_string(video) + "\n" + std::to_string(audio) + "\n");
    AviroApi& api = Library("Aviro");
    AviroReader* reader = api.openFile(path.c_str());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(api.seekFirstIFrame(reader), 0);
    api.closeFile(reader);
}

TEST(RepairTest, AFileThatCannotBeRepairedStaysAsItWas) {
    std::string bytes = testsupport::ReadFile([] {
        const std::string path = FreshPath("source.avi");
        EXPECT_TRUE(avifixture::StandardAviRecording(20).Unfinished().Write(path));
        return path;
    }());
    // No video format: nothing to finish.
    bytes[300] = 'X';
    const std::string path = FreshPath("H20160305-101500P1N110.avi");
    testsupport::WriteFile(path, bytes);
    EXPECT_EQ(AviRepairFile(path.c_str()), kAviErrNoVideo);
    EXPECT_EQ(testsupport::ReadFile(path), bytes);
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    // The -A option lists names starting with a dot too, so a temporary file left beside the
    // recording would show up.
    const testsupport::ToolOutput listing = testsupport::RunTool({"ls", "-A", folder});
    EXPECT_EQ(listing.out, "H20160305-101500P1N110.avi\n");
}

}  // namespace
}  // namespace avitest
