// Names that are no regular file are refused at once, and the refusal of
// anything but a folder is logged with the path and the kind, once a run.
#include "platform/core/regular_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/log_sink.h"

namespace {

std::vector<std::string> g_refusalLines;
void KeepRefusalLine(int level, const char* line) {
    if (level >= 2) g_refusalLines.emplace_back(line);
}

TEST(RegularFile, AFifoADeviceOrASocketIsRefusedWithALogLine) {
    const std::string folder = ::testing::TempDir() + "regular_file_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = folder + "/2024-01-01-fifo.264";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = folder + "/socket.avi";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string file = folder + "/plain.264";
    FILE* plain = fopen(file.c_str(), "w");
    ASSERT_NE(plain, nullptr);
    fclose(plain);

    core::SetLogSink(&KeepRefusalLine);
    const struct {
        std::string path;
        int error;         // 0: it opens
        const char* line;  // the kind the log names; null: no line
    } cases[] = {
        {fifo, EINVAL, "a FIFO"},
        {"/dev/null", EINVAL, "a character device"},
        {socketPath, ENXIO, nullptr},  // a socket does not open at all
        {folder, EISDIR, nullptr},
        {file, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        g_refusalLines.clear();
        errno = 0;
        const int fd = core::OpenRegularFile(c.path.c_str());
        if (c.error == 0) {
            EXPECT_GE(fd, 0);
            close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
        }
        if (c.line == nullptr) {
            EXPECT_TRUE(g_refusalLines.empty());
            continue;
        }
        ASSERT_EQ(g_refusalLines.size(), 1u);
        EXPECT_EQ(g_refusalLines[0], c.path + " is not a regular file (" + c.line + "): refused");
        // Readers that look again are not told again.
        g_refusalLines.clear();
        EXPECT_EQ(core::OpenRegularFile(c.path.c_str()), -1);
        EXPECT_TRUE(g_refusalLines.empty());
        // A library that returns only a code gets the reason back.
        EXPECT_EQ(core::OpenFailureReason(c.path.c_str(), EINVAL), std::string("not a regular file (") + c.line + ")");
    }
    EXPECT_EQ(core::OpenFailureReason((folder + "/missing").c_str(), ENOENT), std::strerror(ENOENT));
    core::SetLogSink(nullptr);
    close(listener);
    unlink(socketPath.c_str());
    unlink(fifo.c_str());
    unlink(file.c_str());
    rmdir(folder.c_str());
}

}  // namespace
