// Readers of one file on two threads while a third searches its folder.
#include <sys/stat.h>

#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/tst_recordings/tst_recording_builder.h"
#include "tests/media_source/zidero_module_api.h"
#include "tests/support/test_home.h"

namespace {

// user is the int whose address went into ZIDERO_SearchFile; it goes up by one for each group
// reported.
void CountGroup(const ZIDERO_FILE_GROUP*, void* user) { ++*static_cast<int*>(user); }

TEST(ConcurrencyTest, TwoReadersAndASearchRunTogether) {
    const std::string folder = testsupport::HomeRoot() + "/concurrent/";
    testsupport::RemoveTree(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    constexpr int kFrames = 2000;
    TstRecordingSpec spec;
    spec.description.start = MakeSystemTime(2016, 3, 5, 10, 0, 0);
    spec.description.durationMs = kFrames * 40;
    spec.frames = VideoFrames(kFrames, 25, 0, 40000);
    const std::string path = TstPath(folder, spec.description.start, 0);
    ASSERT_TRUE(WriteTstRecording(path, spec));
    // Three more channels with the same start join the first recording, so the folder holds four
    // files that each search is expected to report as one group.
    for (int channel = 1; channel < 4; ++channel) {
        spec.frames = VideoFrames(10, 5, 0, 40000);
        ASSERT_TRUE(WriteTstRecording(TstPath(folder, spec.description.start, channel), spec));
    }

    auto module = ZideroModule::Load("avsrc_test");
    ASSERT_NE(module, nullptr);
    // Counts two readers and one search; with fewer arrivals the threads would wait forever.
    // Nothing between their start and the joins may leave the test early, because destroying a
    // joinable std::thread ends the process.
    std::latch start(3);
    std::vector<int> framesRead(2, 0);
    std::vector<bool> inOrder(2, true);
    std::vector<std::thread> threads;
    for (int reader = 0; reader < 2; ++reader) {
        threads.emplace_back([&, reader] {
            void* handle = nullptr;
            start.arrive_and_wait();
            if (module->ZIDERO_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &handle) != 0) return;
            ZIDERO_FRAME frame{};
            while (module->ZIDERO_FEReadFrame(handle, &frame, nullptr) == 0) {
                uint32_t index = 0;
                memcpy(&index, frame.data + 4, sizeof index);
                // The number of frames read so far is also the expected index, stored at byte 4 of
                // the payload: after 100 frames the next must carry index 100 and pts 4000000.
                const int expected = framesRead[reader];
                if (index != static_cast<uint32_t>(expected) || frame.pts != uint64_t(expected) * 40000)
                    inOrder[reader] = false;
                ++framesRead[reader];
            }
            module->ZIDERO_FECloseFile(handle);
        });
    }
    int groups = 0;
    int searches = 0;
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (; searches < 20; ++searches) module->ZIDERO_SearchFile(folder.c_str(), &groups, CountGroup);
    });
    for (std::thread& thread : threads) thread.join();

    // The read loop stops on any nonzero result, so only the full count tells the end of the file
    // from an early failure. A failed open leaves 0.
    EXPECT_EQ(framesRead, (std::vector<int>{kFrames, kFrames}));
    EXPECT_EQ(inOrder, (std::vector<bool>{true, true}));
    EXPECT_EQ(groups, searches);
}

}  // namespace
