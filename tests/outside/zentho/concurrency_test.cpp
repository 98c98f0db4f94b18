// Checks and searches from many threads at once, from a cold start, and an
// AVPLAY_UnInitialize that must wait for a search still running.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "outside/zentho/include/avplay.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/support/wait_until.h"

namespace {

using enginetest::Collected;

using enginetest::Naming;

// Everything one round sees, to compare between threads.
struct RoundResult {
    // Results start at -1, so a field that no call has filled cannot pass for the 0 of success.
    int checkFile = -1;
    std::string checkFileModule;
    int checkFolder = -1;
    int searchFile = -1;
    int searchEvent = -1;
    Collected found;

    // The days in found are not compared, because a round makes no day search.
    bool operator==(const RoundResult& other) const {
        return checkFile == other.checkFile && checkFileModule == other.checkFileModule &&
               checkFolder == other.checkFolder && searchFile == other.searchFile &&
               searchEvent == other.searchEvent && found.groups == other.found.groups &&
               found.events == other.found.events;
    }
};

// Runs two checks and two searches. All output records are local to the call, so threads running
// it share just the read-only recordings and the engine itself.
RoundResult RunRound(const enginetest::Recordings& recordings) {
    RoundResult result;
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    result.checkFile = AVPLAY_CheckFile(recordings.goodFile.c_str(), nullptr, 0, 1, &param, &terminal, &ioNames);
    result.checkFileModule = param.moduleName;
    PlayOpenParam folderParam{};
    result.checkFolder =
        AVPLAY_CheckFolder(recordings.day1.c_str(), nullptr, 0, 0, &folderParam, &terminal, &ioNames);
    const PlayOpenParam block = Naming("avsrc_test.dll");
    // Both searches collect into the same object without mixing, since groups and events go to
    // separate lists.
    result.searchFile = AVPLAY_SearchFile(recordings.day1.c_str(), &block, &result.found, enginetest::CollectGroup);
    result.searchEvent =
        AVPLAY_SearchEvent(recordings.day1.c_str(), &block, &result.found, enginetest::CollectEvent);
    return result;
}

// Eight threads of 300 rounds give 2400 results, each compared with one round run alone.
TEST(EngineConcurrencyTest, ThreadsStartingColdSeeWhatOneThreadSees) {
    const auto recordings = enginetest::WriteRecordings();
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    ASSERT_EQ(AVPLAY_Initialize(), 0);
    // The last thread to arrive releases them all, so the first calls after AVPLAY_Initialize
    // overlap.
    std::latch start(kThreads);
    // Sized before the threads start; each thread appends to its own inner vector, so no lock is
    // needed.
    std::vector<std::vector<RoundResult>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) results[t].push_back(RunRound(recordings));
        });
    }
    for (std::thread& thread : threads) thread.join();

    // Run after the joins: a reference round made earlier would have warmed the engine up before
    // the threads.
    const RoundResult alone = RunRound(recordings);
    EXPECT_EQ(alone.checkFile, 0);
    // Checks report the library's own file name, while the searches reach the same module by its
    // .dll name.
    EXPECT_EQ(alone.checkFileModule, "avsrc_test.so");
    EXPECT_EQ(alone.found.groups, enginetest::Day1Groups());
    EXPECT_EQ(alone.found.events, enginetest::Day1Events());
    int differing = 0;
    for (const auto& rounds : results) {
        for (const RoundResult& round : rounds) differing += round == alone ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(AVPLAY_UnInitialize(), 0);
}

// Holds a search inside its callback, starts the unload on another thread, and lets the search go
// once the unload is seen waiting.
TEST(EngineConcurrencyTest, UnInitializeWaitsForARunningSearch) {
    const auto recordings = enginetest::WriteRecordings();
    ASSERT_EQ(AVPLAY_Initialize(), 0);

    struct Blocked {
        std::atomic<bool> inside{false};
        std::latch release{1};
        int groups = 0;
    } blocked;
    std::atomic<int> searchResult{-1};
    std::thread search([&] {
        const PlayOpenParam block = Naming("avsrc_test.dll");
        searchResult = AVPLAY_SearchFile(recordings.day1.c_str(), &block, &blocked,
                                         [](const ZIDERO_FILE_GROUP*, void* user) {
                                             auto* state = static_cast<Blocked*>(user);
                                             ++state->groups;
                                             state->inside = true;
                                             // The latch stays open once released, so the
                                             // callbacks for the later groups pass straight
                                             // through.
                                             state->release.wait();
                                         });
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return blocked.inside.load(); }));

    std::atomic<int> unloaderTid{0};
    std::atomic<bool> unloaded{false};
    std::thread unloader([&] {
        // Stored before the call, so the main thread can watch this thread fall asleep; 0 means it
        // has not started yet.
        unloaderTid = static_cast<int>(syscall(SYS_gettid));
        AVPLAY_UnInitialize();
        unloaded = true;
    });
    // Ends on either outcome, an unload that returned early or one that sleeps; the next check
    // tells which. No fixed delay is needed.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return unloaded || (unloaderTid != 0 && enginetest::ThreadSleeps(unloaderTid)); }));
    EXPECT_FALSE(unloaded);
    // Has to come before the joins: the search is held by this latch, and the unloader by the
    // search.
    blocked.release.count_down();
    search.join();
    unloader.join();

    EXPECT_EQ(searchResult, 0);
    // The search delivered all its groups although an unload was waiting.
    EXPECT_EQ(blocked.groups, 3);
    const PlayOpenParam block = Naming("avsrc_test.dll");
    Collected found;
    // With the modules gone, the same search answers 1 and calls nothing back.
    EXPECT_EQ(AVPLAY_SearchFile(recordings.day1.c_str(), &block, &found, enginetest::CollectGroup), 1);
    EXPECT_TRUE(found.groups.empty());
}

}  // namespace
