// The written end of files whose tails are zeros, written or left as holes,
// and of files with holes before their data.
#include "platform/core/written_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/core/fd_io.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

TEST(WrittenEnd, ZerosAndHolesAfterTheLastByteAreNotWritten) {
    const struct {
        const char* what;
        uint64_t dataAt;     // where a run of 1000 non-zero bytes starts
        uint64_t zerosTo;    // zeros written up to here; 0 none
        uint64_t holeTo;     // then a hole up to here; 0 none
        uint64_t from, end;  // the range asked about; end 0: the file's size
        uint64_t expected;
    } cases[] = {
        {"no tail", 0, 0, 0, 0, 0, 1000},
        {"zeros written", 0, 5 * kMiB + 7, 0, 0, 0, 1000},
        {"a hole", 0, 0, 3 * 1024 * kMiB, 0, 0, 1000},
        {"zeros, then a hole", 0, 2 * kMiB, 512 * kMiB, 0, 0, 1000},
        {"a hole before the data and after it", 9 * kMiB + 5, 0, 64 * kMiB, 0, 0, 9 * kMiB + 1005},
        {"the range ends inside the data", 0, 0, 64 * kMiB, 0, 600, 600},
        {"the range starts after the data", 0, 0, 64 * kMiB, 2000, 0, 2000},
        {"an empty range", 0, 0, 64 * kMiB, 5000, 5000, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = ::testing::TempDir() + "written_end_XXXXXX";
        const int fd = mkstemp(path.data());
        ASSERT_GE(fd, 0);
        unlink(path.c_str());
        ASSERT_EQ(core::WriteAt(fd, c.dataAt, std::string(1000, '\x5a').data(), 1000).bytes, 1000u);
        if (c.zerosTo != 0) {
            const std::string zeros(c.zerosTo - c.dataAt - 1000, '\0');
            ASSERT_EQ(core::WriteAt(fd, c.dataAt + 1000, zeros.data(), zeros.size()).bytes, zeros.size());
        }
        if (c.holeTo != 0) ASSERT_EQ(ftruncate(fd, static_cast<off_t>(c.holeTo)), 0);
        ASSERT_EQ(lseek(fd, 123, SEEK_SET), 123);
        const uint64_t end = c.end != 0 ? c.end : static_cast<uint64_t>(lseek(fd, 0, SEEK_END));
        ASSERT_EQ(lseek(fd, 123, SEEK_SET), 123);
        EXPECT_EQ(core::WrittenEnd(fd, c.from, end), c.expected);
        EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 123) << "the position is kept";
        close(fd);
    }
}

}  // namespace
