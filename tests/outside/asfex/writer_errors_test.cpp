// The writer's refusals, its sticky I/O error and what it leaves on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/outside/asfex/asf_test_files.h"
#include "tests/support/tool_run.h"

namespace asftest {
namespace {

// Shared by the tests that need a plain video stream. ExpectStuck passes it a second time, to a
// writer that already failed.
const AsfVideoParams kVideo{0, 320, 240, 0, 0, 25, 0, 0};

// The caller owns the returned writer and must hand it to ASF_DestroyWriter. EXPECT does not stop
// the helper, so a failed call still reaches the return.
AsfWriter* VideoWriter(const std::string& path, int& stream) {
    AsfWriter* writer = nullptr;
    EXPECT_EQ(ASF_CreateWriter(&writer, path.c_str()), 0);
    EXPECT_EQ(ASF_SetVideoStreamParams(writer, &stream, &kVideo), 0);
    return writer;
}

// The index sets time, content and key flag together: index 10 lies at 400 ms and is a key frame,
// index 11 at 440 ms is not.
int WriteVideo(AsfWriter* writer, int stream, int index) {
    const std::vector<uint8_t> bytes = DistinctBytes(index, 5000);
    return ASF_WriteFrame(writer, stream, int64_t{40} * index, bytes.data(),
                          static_cast<uint32_t>(bytes.size()), index % 10 == 0);
}

// Runs `body` in a child process whose files may not grow past `limit`
// bytes; the child's exit code is the number of the first failed check.
void RunWithFileSizeLimit(rlim_t limit, int (*body)(const std::string& folder),
                          const std::string& folder) {
    // A file size limit holds for a whole process, and with the hard value lowered too an ordinary
    // process cannot raise it again. The fork keeps it away from the other tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ kills a process that writes past the limit. When it is ignored the
        // write fails with EFBIG, which gives the writer an error to report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(100);
        // _exit skips the exit handlers and the stdio buffers copied from the parent. A check
        // inside the body must return a number, since a failed EXPECT in the child prints but does
        // not change this exit code.
        _exit(body(folder));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False when a signal ended the child, which tells a crash from a failed check.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) << " failed";
    // Lists the whole folder, so a leftover under any other name counts too; the child itself
    // looks for target.asf alone.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{});
}

// Every later call returns the first error, and no file is left behind.
int ExpectStuck(AsfWriter* writer, int stream, int error, const std::string& folder) {
    // The numbers begin at 11 to stay apart from the callers' own 1 and 2 and from the 100 of a
    // failed setrlimit.
    if (WriteVideo(writer, stream, 999) != error) return 11;
    int other = 0;
    if (ASF_SetVideoStreamParams(writer, &other, &kVideo) != error) return 12;
    if (ASF_EndWriting(writer) != error) return 13;
    if (ASF_Fd(writer) != error) return 14;
    // Asked twice because the first answer must not use up the stored error.
    if (ASF_Fd(writer) != error) return 15;
    ASF_DestroyWriter(writer);
    struct stat st {};
    return stat((folder + "target.asf").c_str(), &st) == 0 ? 16 : 0;
}

// The limit of 102400 bytes has room for about 20 frames of 5000 bytes, so at least 10 must
// succeed first. Should no write fail, the loop ends at 1000 with result 0 and check 2 reports it.
int FillWhileWritingFrames(const std::string& folder) {
    int stream = 0;
    AsfWriter* writer = VideoWriter(folder + "target.asf", stream);
    int result = 0;
    int index = 0;
    while (index < 1000 && (result = WriteVideo(writer, stream, index)) == 0) ++index;
    if (index < 10) return 1;
    if (result != ASF_E_DISK_FULL) return 2;
    return ExpectStuck(writer, stream, result, folder);
}

// Five frames are 25000 bytes against a limit of 4096, yet their writes must return 0. The test
// thus needs a writer that still holds them in memory, so that the error first shows in
// ASF_EndWriting.
int FillWhileEnding(const std::string& folder) {
    int stream = 0;
    AsfWriter* writer = VideoWriter(folder + "target.asf", stream);
    for (int index = 0; index < 5; ++index)
        if (WriteVideo(writer, stream, index) != 0) return 1;
    const int result = ASF_EndWriting(writer);
    if (result != ASF_E_DISK_FULL) return 2;
    return ExpectStuck(writer, stream, result, folder);
}

TEST(AsfWriterErrorsTest, AFileSizeLimitReachedWhileWritingSticks) {
    RunWithFileSizeLimit(100 * 1024, FillWhileWritingFrames, FreshFolder("limit_frames"));
}

TEST(AsfWriterErrorsTest, AFileSizeLimitReachedWhileEndingSticks) {
    RunWithFileSizeLimit(4 * 1024, FillWhileEnding, FreshFolder("limit_end"));
}

TEST(AsfWriterErrorsTest, AWriterDestroyedBeforeTheRenameLeavesNoFile) {
    const std::string folder = FreshFolder("destroyed");
    const std::string path = folder + "target.asf";
    // The stages add up: 0 has a stream and no frame, 1 adds 30 frames, 2 also ends the writing.
    // ASF_Fd is left out in each, and without it even an ended file must vanish with its writer.
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(stage);
        int stream = 0;
        AsfWriter* writer = VideoWriter(path, stream);
        EXPECT_EQ(FolderEntries(folder).size(), 1u);
        if (stage >= 1) {
            for (int index = 0; index < 30; ++index) EXPECT_EQ(WriteVideo(writer, stream, index), 0);
        }
        if (stage >= 2) {
            EXPECT_EQ(ASF_EndWriting(writer), 0);
        }
        EXPECT_EQ(FolderEntries(folder).size(), 1u);
        ASF_DestroyWriter(writer);
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{});
    }
}

TEST(AsfWriterErrorsTest, RefusedFramesLeaveTheWriterUsable) {
    const std::string path = FreshFolder("refused") + "target.asf";
    AsfWriter* writer = nullptr;
    StreamNumbers streams;
    const StreamSetup setup;
    ASSERT_EQ(ASF_CreateWriter(&writer, path.c_str()), 0);
    ASSERT_EQ(ASF_SetVideoStreamParams(writer, &streams.video, &setup.video), 0);
    ASSERT_EQ(ASF_SetAudioStreamParams(writer, &streams.audio, &setup.audio), 0);
    const std::vector<uint8_t> tooLongHeader(ASF_MAX_HEADER_BLOCK + 1);
    EXPECT_EQ(ASF_SetBinaryStreamParams(writer, &streams.info, tooLongHeader.data(),
                                        static_cast<uint32_t>(tooLongHeader.size())),
              ASF_E_TOO_LARGE);

    const std::vector<Frame> frames = SyntheticRecording(20, 10, 9000, 1500);
    std::vector<Frame> accepted;
    const std::vector<uint8_t> small = DistinctBytes(7, 100);
    const std::vector<uint8_t> huge(ASF_MAX_OBJECT_SIZE + 1024 * 1024);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& frame = frames[i];
        // The info stream was refused above for a header one byte too long, so its frames have no
        // stream to go to.
        if (frame.kind == Kind::Info) continue;
        if (i == 5) {
            // Each refused call has one thing wrong and is otherwise like a good one. UINT32_MAX
            // itself is already out of range as a time, and an empty frame is an argument error.
            EXPECT_EQ(ASF_WriteFrame(writer, streams.video, -1, small.data(), 100, 1), ASF_E_TIME);
            EXPECT_EQ(ASF_WriteFrame(writer, streams.video, int64_t{UINT32_MAX}, small.data(), 100, 1),
                      ASF_E_TIME);
            EXPECT_EQ(ASF_WriteFrame(writer, streams.video, frame.timeMs, huge.data(),
                                     static_cast<uint32_t>(huge.size()), 1),
                      ASF_E_TOO_LARGE);
            EXPECT_EQ(ASF_WriteFrame(writer, 9, frame.timeMs, small.data(), 100, 0), ASF_E_STREAM);
            EXPECT_EQ(ASF_WriteFrame(writer, streams.video, frame.timeMs, small.data(), 0, 0),
                      ASF_E_ARGUMENT);
        }
        ASSERT_EQ(ASF_WriteFrame(writer, streams.Of(frame.kind), frame.timeMs, frame.bytes.data(),
                                 static_cast<uint32_t>(frame.bytes.size()), frame.keyFrame),
                  0);
        accepted.push_back(frame);
    }
    int late = 0;
    // Streams cannot be added once frames are written, and ASF_Fd must wait for ASF_EndWriting.
    // Unlike an I/O error these refusals do not stick: the ending right after them succeeds.
    EXPECT_EQ(ASF_SetAudioStreamParams(writer, &late, &setup.audio), ASF_E_STATE);
    EXPECT_EQ(ASF_Fd(writer), ASF_E_STATE);
    EXPECT_EQ(ASF_EndWriting(writer), 0);
    EXPECT_EQ(ASF_WriteFrame(writer, streams.video, 0, small.data(), 100, 1), ASF_E_STATE);
    EXPECT_EQ(ASF_EndWriting(writer), ASF_E_STATE);
    EXPECT_EQ(ASF_Fd(writer), 0);
    ASF_DestroyWriter(writer);
    // Comparing with the accepted frames alone shows that the refused calls left nothing in the
    // file.
    EXPECT_EQ(ReadWholeFile(path), Expected(accepted, streams));
}

TEST(AsfWriterErrorsTest, AWriterWithoutFramesEndsAsAValidEmptyFile) {
    const std::string path = FreshFolder("empty") + "target.asf";
    WriteFile(path, StreamSetup{}, {});
    EXPECT_EQ(ReadWholeFile(path), std::vector<ReadFrame>{});
    const testsupport::ToolOutput probe = testsupport::RunTool({"ffprobe", "-v", "error", path});
    EXPECT_EQ(probe.exitCode, 0);
    EXPECT_EQ(probe.err, "");
}

TEST(AsfWriterErrorsTest, TheFileTakesTheModeOfANewFile) {
    const std::string path = FreshFolder("mode") + "target.asf";
    // The umask belongs to the whole process, so it is put back straight after the write. A new
    // file asks for 0666, and 0666 without the bits of 027 is 0640; a file kept at a private 0600
    // would fail here.
    const mode_t previous = umask(027);
    WriteFile(path, StreamSetup{}, SyntheticRecording(5, 5, 9000, 1500));
    umask(previous);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace asftest
