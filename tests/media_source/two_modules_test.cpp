// Two builds of the test module in one process: each keeps its own logger,
// profile and search object.
#include <dlfcn.h>

#include <latch>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/helpers/module_paths.h"
#include "tests/media_source/zidero_module_api.h"
#include "tests/support/test_home.h"

namespace {

// Loads the test modules with dlopen, calls their exports and judges them mostly by the log files
// they leave behind. SetUp empties the log folder before each test, so file and line counts start
// from zero. The first test reads the logs after both modules are unloaded. The second reads them
// while its module is still loaded. The third uses a bare dlopen handle and no log at all.
constexpr char kFirstLogs[] = "avsrc_test----";
constexpr char kSecondLogs[] = "avsrc_test2----";
constexpr char kCreated[] = "CTstSearch created";

class TwoModulesTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::RemoveTree(ModuleLogFolder()); }
};

TEST_F(TwoModulesTest, EachModuleLogsIntoItsOwnFilesWithItsOwnPrefix) {
    {
        auto first = ZideroModule::Load("avsrc_test");
        auto second = ZideroModule::Load("avsrc_test2");
        ASSERT_TRUE(first && second);
        for (ZideroModule* module : {first.get(), second.get()}) {
            EXPECT_EQ(module->ZIDERO_Initialize(), 0);
            // Three checks but one expected "CTstSearch created" line, which comes after the first
            // check's own line: the first call makes the object and later calls reuse it.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(module->ZIDERO_CheckFileName("/x/T20160305-100000-00N.tst"), 0);
            EXPECT_EQ(module->ZIDERO_SearchFile("/nowhere/", nullptr, nullptr), 0);
            EXPECT_EQ(module->ZIDERO_UnInitialize(), 0);
        }
    }  // both unloaded: their loggers are gone and their files complete

    const std::string times = "\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}----\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}\\.log";
    const std::string day = "\\d{4}-\\d{2}-\\d{2}   \\d{2}:\\d{2}:\\d{2}";
    const struct {
        const char* files;
        std::regex name;
        std::regex line;
    } modules[] = {
        {kFirstLogs, std::regex(std::string("avsrc_test----") + times), std::regex(day + " \\d{4}  (.*)")},
        {kSecondLogs, std::regex(std::string("avsrc_test2----") + times), std::regex(day + "   (.*)")},
    };
    for (const auto& module : modules) {
        SCOPED_TRACE(module.files);
        // The dashes in the prefix keep the modules apart: "avsrc_test----" does not match a file
        // of avsrc_test2, whose name has a 2 in that place.
        const std::vector<std::string> files = ModuleLogFiles(module.files);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(std::regex_match(files[0], module.name)) << files[0];
        std::vector<std::string> texts;
        for (const std::string& line : ModuleLogLines(module.files)) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, module.line)) << line;
            texts.push_back(match[1]);
        }
        const std::vector<std::string> expected = {
            "ZIDERO_Initialize",
            "ZIDERO_CheckFileName /x/T20160305-100000-00N.tst",
            kCreated,
            "ZIDERO_CheckFileName /x/T20160305-100000-00N.tst",
            "ZIDERO_CheckFileName /x/T20160305-100000-00N.tst",
            "ZIDERO_SearchFile /nowhere/",
            "ZIDERO_UnInitialize",
        };
        EXPECT_EQ(texts, expected);
    }
    EXPECT_EQ(ModuleLogFiles("unknow----").size(), 0u) << "a module logged without its profile";
}

TEST_F(TwoModulesTest, EightFirstCallsAtOnceMakeOneSearchObject) {
    auto module = ZideroModule::Load("avsrc_test2");
    ASSERT_NE(module, nullptr);
    // A baseline of zero, so that the one line counted below can only come from the threads'
    // calls.
    ASSERT_EQ(CountLogLinesEndingWith(kSecondLogs, kCreated), 0) << "the module was not loaded afresh";
    constexpr int kThreads = 8;
    // Holds each thread until all eight have arrived, so that the first calls overlap as closely
    // as possible.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    // Each thread writes its own element, so no lock is needed; -1 remains where a call never
    // stored a result.
    std::vector<int> results(kThreads, -1);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it; the rest may be captured by
        // reference because the threads are joined before those locals go away.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            results[t] = module->ZIDERO_CheckFileName("/x/T20160305-100000-00N.tst");
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(results, std::vector<int>(kThreads, 0));
    EXPECT_EQ(CountLogLinesEndingWith(kSecondLogs, kCreated), 1);
    EXPECT_EQ(CountLogLinesEndingWith(kFirstLogs, kCreated), 0);
}

TEST_F(TwoModulesTest, ModuleFolderComesFromTheLoaderHandle) {
    const std::string path = ZideroModule::PathOf("avsrc_test");
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    // The "x" makes a call that leaves the buffer untouched fail the comparison below.
    char folder[MAX_PATH] = "x";
    EXPECT_TRUE(GetModuleDirA(handle, folder));
    // The separator is kept: "/a/b/avsrc_test.so" gives "/a/b/".
    EXPECT_EQ(std::string(folder), path.substr(0, path.rfind('/') + 1));
    dlclose(handle);
}

}  // namespace
