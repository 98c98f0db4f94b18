// The states of a conversion handle, walked in the order of their table on
// one handle: idle after the open and after every run, running while the
// job thread converts, closed at last. A failed write is walked by the
// conversion tests, which need a file size limit in a child process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/outside/zentho_playback/convert_fixture.h"

namespace playbacktest {
namespace {

class ConvertStatesTest : public ConvertTest {};

TEST_F(ConvertStatesTest, OneHandleWalksEveryRowOfTheTable) {
    Calls opened;
    const int handle = OpenOneChannel(opened);
    const std::string output = OutputFolder() + "states.mp4";
    const std::string temporary = OutputFolder() + "states.part.mp4";
    unlink(output.c_str());

    {
        SCOPED_TRACE("Idle: settings and a stop change nothing");
        EXPECT_EQ(AVPLAY_SetConvertToolTip(handle, "walk"), 0);
        EXPECT_EQ(AVPLAY_SetConvertUserName(handle, "tester"), 0);
        EXPECT_EQ(AVPLAY_StopConvert(handle), 0);
    }
    {
        SCOPED_TRACE("Idle: a refused start stays idle");
        EXPECT_EQ(AVPLAY_StartConvert(handle, 0, 1000, Group().paths[0], 0, 0), 1) << "output is the input";
        EXPECT_EQ(AVPLAY_StartConvert(handle, 2000, 1000, output.c_str(), 0, 0), 1) << "empty range";
        EXPECT_TRUE(opened.Seen().empty());
        EXPECT_FALSE(Exists(output));
    }
    {
        SCOPED_TRACE("Running: the output completes, back to idle");
        Calls calls;
        ASSERT_EQ(AVPLAY_SetConvertCallBack(handle, &calls, &Calls::Callback), 0);
        ASSERT_EQ(AVPLAY_StartConvert(handle, 0, 1000, output.c_str(), 0, 0), 0);
        ASSERT_TRUE(calls.WaitFor());
        EXPECT_EQ(calls.Seen().back(), std::make_pair(1, 0));
        EXPECT_TRUE(Exists(output));
        EXPECT_FALSE(Exists(temporary));
        unlink(output.c_str());
    }
    {
        SCOPED_TRACE("Running: a second start is refused, a stop cancels back to idle");
        Calls calls;
        calls.slow = true;
        ASSERT_EQ(AVPLAY_SetConvertCallBack(handle, &calls, &Calls::Callback), 0);
        // The run counts as ended once its thread is done, just after the end
        // call: a start made at once may still find it running.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int started = 1;
        while ((started = AVPLAY_StartConvert(handle, 0, 19000, output.c_str(), 0, 0)) != 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(started, 0) << "started again";
        EXPECT_EQ(AVPLAY_StartConvert(handle, 0, 19000, output.c_str(), 0, 0), 1);
        ASSERT_TRUE(calls.WaitFor(true));
        ASSERT_EQ(AVPLAY_StopConvert(handle), 0);
        for (const auto& call : calls.Seen()) EXPECT_EQ(call.first, 0) << "a cancel sends no end";
        EXPECT_FALSE(Exists(output));
        EXPECT_FALSE(Exists(temporary));
    }
    {
        SCOPED_TRACE("Running: a close cancels and forgets the handle");
        Calls calls;
        calls.slow = true;
        ASSERT_EQ(AVPLAY_SetConvertCallBack(handle, &calls, &Calls::Callback), 0);
        ASSERT_EQ(AVPLAY_StartConvert(handle, 0, 19000, output.c_str(), 0, 0), 0);
        ASSERT_TRUE(calls.WaitFor(true));
        ASSERT_EQ(AVPLAY_CloseConvert(handle), 0);
        for (const auto& call : calls.Seen()) EXPECT_EQ(call.first, 0);
        EXPECT_FALSE(Exists(temporary));
        EXPECT_EQ(AVPLAY_StartConvert(handle, 0, 1000, output.c_str(), 0, 0), 1) << "closed";
        EXPECT_EQ(AVPLAY_StopConvert(handle), 1);
    }
}

}  // namespace
}  // namespace playbacktest
