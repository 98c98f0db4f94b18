// Whole reads and writes over real files, pipes and sockets: where they stop,
// what they count, and that an interrupted read is resumed rather than
// reported.
#include "platform/core/fd_io.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/log_sink.h"

namespace {

// Gives each test a temporary file of ten digits in which every byte equals its offset. Writing
// them leaves the position at 10, so tests that depend on the position seek first.
class FdIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + "fd_io_XXXXXX";
        // mkstemp writes the chosen name over the X's in place, so path_ then holds the real name
        // for TearDown to unlink.
        fd_ = mkstemp(path_.data());
        ASSERT_GE(fd_, 0);
        ASSERT_TRUE(core::WriteAll(fd_, "0123456789"));
    }
    void TearDown() override {
        close(fd_);
        unlink(path_.c_str());
    }

    std::string path_;
    int fd_ = -1;
};

// Atomic because it is raised inside a signal handler.
std::atomic<int> g_interruptions{0};
void CountInterruption(int) { ++g_interruptions; }

}  // namespace

TEST_F(FdIoTest, ReadAtStopsAtTheEndAndLeavesThePositionAlone) {
    ASSERT_EQ(lseek(fd_, 3, SEEK_SET), 3);
    struct Case {
        uint64_t offset;
        size_t size;
        std::string expected;
    };
    // Eight bytes asked for at offset 7 give the three that are left, "789". Offsets at or past
    // the end give zero bytes and no failure.
    for (const Case& c : {Case{0, 10, "0123456789"}, Case{4, 3, "456"}, Case{7, 8, "789"}, Case{10, 4, ""},
                          Case{99, 4, ""}, Case{2, 0, ""}}) {
        char buffer[16] = {};
        const core::ReadCount got = core::ReadAt(fd_, c.offset, buffer, c.size);
        EXPECT_FALSE(got.failed) << c.offset;
        EXPECT_EQ(std::string(buffer, got.bytes), c.expected) << c.offset;
    }
    // Still 3, where the first line put it: reads at an offset must not disturb a caller reading
    // in sequence.
    EXPECT_EQ(lseek(fd_, 0, SEEK_CUR), 3);
}

TEST_F(FdIoTest, ReadExactlyMovesOnAndCountsWhatTheEndLeft) {
    ASSERT_EQ(lseek(fd_, 0, SEEK_SET), 0);
    char buffer[8] = {};
    core::ReadCount got = core::ReadExactly(fd_, buffer, 6);
    EXPECT_EQ(std::string(buffer, got.bytes), "012345");
    // Starts at 6 where the first read stopped, with four of the six bytes left. A short count
    // without the failed flag is how the end of the file is told.
    got = core::ReadExactly(fd_, buffer, 6);
    EXPECT_FALSE(got.failed);
    EXPECT_EQ(std::string(buffer, got.bytes), "6789");
}

TEST_F(FdIoTest, AFailedReadIsToldApartFromTheEnd) {
    // A folder can be opened for reading, but reading from it fails with EISDIR, which makes a
    // dependable read error.
    const int folder = open(::testing::TempDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    char buffer[4];
    for (const core::ReadCount got : {core::ReadExactly(folder, buffer, 4), core::ReadAt(folder, 0, buffer, 4)}) {
        EXPECT_TRUE(got.failed);
        EXPECT_EQ(got.bytes, 0u);
        EXPECT_EQ(errno, EISDIR);
    }
    close(folder);
}

// The writer hands the bytes over in pieces with a signal (no automatic
// restart) between them, so the reader sees short and interrupted reads.
TEST(FdIo, ReadExactlyGathersPiecesAcrossInterruptions) {
    struct sigaction action {};
    // sa_flags stays zero, so SA_RESTART is off and a read blocked when the signal comes returns
    // EINTR.
    action.sa_handler = CountInterruption;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Taken here because inside the lambda pthread_self would name the writer thread.
    const pthread_t reader = pthread_self();
    std::thread writer([&] {
        for (const char* piece : {"ab", "cde", "f"}) {
            // The first pause lets the reader block again before the signal, and the second lets
            // it resume before the bytes arrive. Signals sent without a gap could merge while
            // pending, and the count would fall below three.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            core::WriteAll(pipeEnds[1], piece);
        }
        // The reader asks for 16 bytes and only 6 come, so without this end of file it would wait
        // forever.
        close(pipeEnds[1]);
    });
    char buffer[16] = {};
    const core::ReadCount got = core::ReadExactly(pipeEnds[0], buffer, sizeof buffer);
    // The writer has to be done before the old handler returns, as a late SIGUSR1 under the
    // default action would end the process.
    writer.join();
    close(pipeEnds[0]);
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_FALSE(got.failed);
    EXPECT_EQ(std::string(buffer, got.bytes), "abcdef");
    EXPECT_EQ(g_interruptions.load(), 3);
}

// "ab" at offset 2 turns 0123456789 into 01ab456789. "xyz" at offset 9 then replaces the last
// digit and lengthens the file to twelve bytes.
TEST_F(FdIoTest, WriteAtOverwritesInPlaceAndLeavesThePositionAlone) {
    ASSERT_EQ(lseek(fd_, 3, SEEK_SET), 3);
    for (const auto& [offset, text] : {std::pair<uint64_t, std::string>{2, "ab"}, {9, "xyz"}}) {
        const core::WriteCount put = core::WriteAt(fd_, offset, text.data(), text.size());
        EXPECT_FALSE(put.failed) << offset;
        EXPECT_EQ(put.bytes, text.size()) << offset;
    }
    EXPECT_EQ(lseek(fd_, 0, SEEK_CUR), 3);
    char buffer[16] = {};
    const core::ReadCount got = core::ReadAt(fd_, 0, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, got.bytes), "01ab45678xyz");
}

// A peer that has gone fails the send with errno set, and raises no signal
// that would end the program.
TEST(FdIo, FailedWritesAndSendsAreCountedAndTold) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    close(ends[1]);
    core::WriteCount put = core::SendAll(ends[0], "abc", 3);
    EXPECT_TRUE(put.failed);
    EXPECT_EQ(put.bytes, 0u);
    EXPECT_EQ(errno, EPIPE);
    close(ends[0]);

    const int folder = open(::testing::TempDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // The folder is open for reading only, so the write fails with EBADF before any byte is
    // counted.
    put = core::WriteAt(folder, 0, "abc", 3);
    EXPECT_TRUE(put.failed);
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(core::WriteAll(folder, "abc"));
    close(folder);
}

namespace {

std::vector<std::pair<int, std::string>> g_sunkLines;
// Copies the line into a string, so the list does not depend on the logger's buffer.
void KeepSunkLine(int level, const char* line) { g_sunkLines.emplace_back(level, line); }

}  // namespace

// Small files are read whole up to the limit, by what their size says and by
// what reading finds; past it nothing is kept and a line names the file.
TEST_F(FdIoTest, ASmallFileIsRefusedPastItsLimitWithALogLine) {
    core::SetLogSink(&KeepSunkLine);
    g_sunkLines.clear();
    std::string bytes = "kept:";
    ASSERT_EQ(lseek(fd_, 0, SEEK_SET), 0);
    // The limit is inclusive and counts the file's bytes alone: ten fit a limit of 10 although the
    // string ends up with fifteen. The bytes are appended after what the string already held.
    EXPECT_TRUE(core::ReadSmallFileToEnd(fd_, path_, bytes, 10));
    EXPECT_EQ(bytes, "kept:0123456789");
    EXPECT_TRUE(g_sunkLines.empty());

    ASSERT_EQ(lseek(fd_, 0, SEEK_SET), 0);
    errno = 0;
    // One byte over the limit leaves the string as it was, with nothing of the file added.
    EXPECT_FALSE(core::ReadSmallFileToEnd(fd_, path_, bytes, 9));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(bytes, "kept:0123456789");
    ASSERT_EQ(g_sunkLines.size(), 1u);
    EXPECT_EQ(g_sunkLines[0].first, 2);
    EXPECT_NE(g_sunkLines[0].second.find(path_ + " holds more than 9 bytes"), std::string::npos);

    // A pipe tells no size: what is read decides.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Nobody reads yet, so this returns only because 30000 bytes fit into a pipe's usual 64 KiB
    // buffer on Linux. A much larger text would block here.
    ASSERT_TRUE(core::WriteAll(ends[1], std::string(30000, 'p')));
    close(ends[1]);
    bytes.clear();
    // Reading passes 20000 bytes before the limit shows, and what was gathered until then must be
    // dropped.
    EXPECT_FALSE(core::ReadSmallFileToEnd(ends[0], "a pipe", bytes, 20000));
    EXPECT_TRUE(bytes.empty());
    close(ends[0]);
    EXPECT_EQ(g_sunkLines.size(), 2u);
    // Takes the sink out again so that lines logged by later tests do not land in g_sunkLines.
    core::SetLogSink(nullptr);
}
