// Finding and ending a real child process by name, elapsed-time tests on the
// test clock, and the rounding rule at its edges.
#include "foundation/xlib/process_and_uptime.h"

#include <sys/wait.h>

#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/core/process.h"
#include "tests/support/test_home.h"
#include "tests/support/test_processes.h"
#include "tests/support/utf8_text.h"

namespace {

using testsupport::Wide;

// Checks the process, uptime, rounding and swap helpers against real values. The child is a copy
// of the sleep program under a random name, so no other process should match it, and it must be
// reaped before the last lookup, since a killed child keeps its process entry until then. The
// elapsed-time tests set and advance a test clock by hand, and their fixture resets it after each
// test.
TEST(FindProcessByName, FindsAChildByPathNameWithExeOrBareNameAndKillProcessEndsIt) {
    const std::string name = "xsleep" + testsupport::RandomSuffix();
    const std::string path = testsupport::HomeRoot() + "/" + name;
    testsupport::CopySleep(path);
    const pid_t child = core::SpawnProcess(path, {name, "30"});
    ASSERT_GT(child, 0);

    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(toupper(c));
    for (const std::wstring& query : {Wide(path), Wide(upper + ".EXE"), Wide(name)}) {
        DWORD found = 0;
        EXPECT_TRUE(FindProcessByName(query, found)) << std::string(query.begin(), query.end());
        EXPECT_EQ(found, static_cast<DWORD>(child));
    }

    EXPECT_TRUE(KillProcess(static_cast<DWORD>(child)));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    // A marker value: a failed lookup must leave the caller's variable as it was.
    DWORD untouched = 4242;
    EXPECT_FALSE(FindProcessByName(Wide(name), untouched));
    EXPECT_FALSE(FindProcessByName(L"no-such-program-" + Wide(testsupport::RandomSuffix()), untouched));
    EXPECT_EQ(untouched, 4242u);
    EXPECT_FALSE(xEnableDebugPrivilege());
}

class UptimeTest : public testing::Test {
protected:
    void TearDown() override { core::TestClock::Reset(); }
};

TEST_F(UptimeTest, HasElapsedFollowsTheClockAndAFutureStartNeverElapses) {
    // 2^33 ms does not fit in 32 bits; a start time cut to 32 bits would read 0.
    core::TestClock::SetUptime(0x2'0000'0000ull);
    const uint64_t start = GetUptimeMs();
    EXPECT_EQ(start, 0x2'0000'0000ull);
    EXPECT_TRUE(HasElapsed(start, 0));
    EXPECT_FALSE(HasElapsed(start, 1000));
    core::TestClock::AdvanceUptime(1000);
    EXPECT_TRUE(HasElapsed(start, 1000));
    EXPECT_FALSE(HasElapsed(start, 1001));
    EXPECT_TRUE(HasElapsed64(start, 1000));
    // The limit is 2^32 ms. Cut to 32 bits it would be 0 and would count as elapsed.
    EXPECT_FALSE(HasElapsed64(start, 0x1'0000'0000ll));

    // The clock now stands 4000 ms before this start. An unsigned difference would wrap to a huge
    // value and pass, and a signed -4000 would pass the -10'000 limit below.
    EXPECT_FALSE(HasElapsed(start + 5000, 0));
    EXPECT_FALSE(HasElapsed64(start + 5000, -10'000));
}

TEST(xRoundHalfAway, RoundsHalvesAwayAndKeepsLargeValues) {
    // 2629800000 is above the 32-bit int range and 9.3e18 above the 64-bit one, so rounding
    // through an integer type would spoil them.
    const struct {
        double in;
        double out;
    } cases[] = {{2.5, 3.0},         {-2.5, -3.0},     {0.49, 0.0},   {0.0, 0.0},
                 {2629800000.0, 2629800000.0}, {1e300, 1e300}, {-1e300, -1e300},
                 {9.3e18, 9.3e18}};
    for (const auto& c : cases) EXPECT_EQ(xRoundHalfAway(c.in), c.out) << c.in;
}

TEST(SwapHelpers, ExchangeTheirValues) {
    double a = 1.5, b = -2;
    float f = 1, g = 2;
    int i = 3, j = 4;
    SwapDouble(a, b);
    SwapFloat(f, g);
    SwapInt(i, j);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 1.5);
    EXPECT_EQ(f, 2);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(j, 3);
}

}  // namespace
