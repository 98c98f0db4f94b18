// An MP4 written into a file system that fills up: the write fails and the
// log says why. The small file system is a tmpfs mounted in a user and mount
// namespace of a forked child, so no privilege is needed; where the system
// allows no such namespace the test is skipped.
#include "outside/zentho/convert/muxer_output.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/helpers/log.h"
#include "outside/zentho/media/annexb_parameter_sets.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"
#include "tests/fixtures/media_streams/numbered_h264.h"

namespace {

// Opens an existing file without creating it, so a missing /proc entry counts as failure. The text
// has to go in with a single write, because the kernel takes an id map in one write and refuses a
// second.
bool WriteLine(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// In the child: a 256 KiB tmpfs at `folder`, seen by this process alone.
bool MountSmallFileSystem(const std::string& folder) {
    // Both ids are read before unshare: inside the new user namespace they show as the overflow id
    // until a map is written.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // The order matters: without privilege the kernel refuses gid_map until setgroups is denied.
    // Each map covers one id mapped to itself, so user 1000 writes "1000 1000 1".
    if (!WriteLine("/proc/self/setgroups", "deny") ||
        !WriteLine("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteLine("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
        return false;
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
}

// Ends this process's log instance, then joins the text of all files in the log folder. A folder
// that cannot be listed gives an empty text.
std::string LogText() {
    CLog::DestroyInstance();
    std::string text;
    const std::string folder = core::StateDir() + "Log/";
    for (const core::FolderEntry& entry : core::ListFolder(folder, "*").value_or(std::vector<core::FolderEntry>{})) {
        std::ifstream in(folder + entry.name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        text += bytes.str();
    }
    return text;
}

// Exit code of the child when it could not mount; 0 means a write failed as wanted, 1 that
// everything fitted.
constexpr int kSkipped = 3;

TEST(MuxerOutput, AFullDiskIsLoggedAsSuch) {
    const auto& pictures = mediastreams::NumberedH264Pictures(250, {.width = 352, .height = 288, .gop = 250});
    const std::string folder = ::testing::TempDir() + "full_disk_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string output = folder + "/full.mp4";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit on each path, so it does not run the exit handlers or
        // flush the buffered test output it shares with the parent.
        if (!MountSmallFileSystem(folder)) _exit(kSkipped);
        zentho::MuxerOutput muxer;
        zentho::VideoTrack video;
        video.width = 352;
        video.height = 288;
        video.parameterSets = zentho::AnnexBParameterSets(pictures[0].bytes.data(), pictures[0].bytes.size());
        bool failed = !muxer.Open(output, "mp4", video, nullptr, "", "");
        // At most 5000 pictures, the same 250 over and over. The time comes from i and not from
        // the picture, so it keeps rising: picture 250 is written at 10,000,000, not at 0 again.
        for (int i = 0; !failed && i < 250 * 20; ++i) {
            const auto& bytes = pictures[static_cast<size_t>(i % 250)].bytes;
            AVPacket* packet = av_packet_alloc();
            av_new_packet(packet, static_cast<int>(bytes.size()));
            std::copy(bytes.begin(), bytes.end(), packet->data);
            if (pictures[static_cast<size_t>(i % 250)].keyFrame) packet->flags |= AV_PKT_FLAG_KEY;
            failed = !muxer.WriteVideo(*packet, int64_t{i} * 40000);
            av_packet_free(&packet);
        }
        // Bytes may still be waiting when the loop ends, so a full disk can show only here.
        if (!failed) failed = !muxer.Finish();
        CLog::DestroyInstance();
        _exit(failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The tmpfs exists only in the child's mount namespace, so the parent sees an empty folder and
    // can remove it.
    rmdir(folder.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "no user namespace to mount a small file system in";
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the writes into a full file system failed";
    const std::string log = LogText();
    // The reason is searched from this position on, so an earlier message about a full disk does
    // not satisfy the test.
    const size_t line = log.find(output + ": writing");
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_NE(log.find("failed: No space left on device", line), std::string::npos) << log;
}

}  // namespace
