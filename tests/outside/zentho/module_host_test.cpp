// Hosts over folders of their own: which files become modules, their order,
// and which names select them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "outside/zentho/host/module_host.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/support/test_files.h"

namespace {

using enginetest::CountLogLines;
using enginetest::LinkFolder;

// Keeps the host's own order, so comparing the result checks priority as well as which modules
// were loaded.
std::vector<std::string> Names(const zentho::ModuleHost& host) {
    std::vector<std::string> names;
    for (const zentho::LoadedModule* module : host.InPriorityOrder()) names.push_back(module->fileName);
    return names;
}

TEST(ModuleHostTest, LoadsOnlyWholeModulesAndLogsEachFileItSkips) {
    const std::string folder = LinkFolder("host-discovery", {"avsrc_test2.so", "avsrc_test.so", "avsrc_test_noread.so",
                                                             "avsrc_test_basic.so", "avsrc_junk.so", "other.so"});
    // A folder with a module's name, and a module whose name is too long
    // for the open parameters, which could then never name it.
    ASSERT_EQ(mkdir((folder + "avsrc_folder.so").c_str(), 0700), 0);
    // The name is 36 characters long. It links to a module that loads well under its own name, so
    // only the length can be the reason for skipping it.
    const std::string tooLong = "avsrc_with_a_name_beyond_31_bytes.so";
    ASSERT_EQ(symlink((enginetest::ModuleFolder() + "avsrc_test.so").c_str(), (folder + tooLong).c_str()), 0);

    // Counts are taken before the host is built because hosts in other tests may log the same
    // lines. Each skipped file must then add exactly one.
    const int noReadBefore = CountLogLines("", "module avsrc_test_noread.so skipped: ZIDERO_FEReadFrame missing");
    const int junkBefore = CountLogLines("", "module avsrc_junk.so skipped");
    const int longBefore = CountLogLines("", "module " + tooLong + " skipped");
    {
        zentho::ModuleHost host(folder);
        EXPECT_EQ(Names(host),
                  (std::vector<std::string>{"avsrc_test.so", "avsrc_test2.so", "avsrc_test_basic.so"}));
    }
    EXPECT_EQ(CountLogLines("", "module avsrc_test_noread.so skipped: ZIDERO_FEReadFrame missing"), noReadBefore + 1);
    EXPECT_EQ(CountLogLines("", "module avsrc_junk.so skipped"), junkBefore + 1);
    EXPECT_EQ(CountLogLines("", "module " + tooLong + " skipped"), longBefore + 1);
    // These two counts are absolute, not differences. A file without the module prefix and a
    // folder are passed over silently, so no other test may cause a log line that names them
    // either.
    EXPECT_EQ(CountLogLines("", "other.so"), 0);
    EXPECT_EQ(CountLogLines("", "avsrc_folder.so"), 0);
}

TEST(ModuleHostTest, NamesSelectLoadedModulesByStem) {
    zentho::ModuleHost host(LinkFolder("host-stems", {"avsrc_test.so", "avsrc_test_basic.so"}));
    const zentho::LoadedModule* test = host.InPriorityOrder().at(0);
    ASSERT_EQ(test->fileName, "avsrc_test.so");
    // A name is reduced to its stem before the comparison: folders with either slash, a leading
    // "lib", the endings .so and .dll, and letter case don't matter. "C:\\rec\\avsrc_test.dll"
    // thus becomes avsrc_test. Another ending such as .exe doesn't match, nor does a mere
    // beginning such as "avsrc_tes", and an empty stem finds nothing.
    const struct {
        const char* name;
        bool found;
    } cases[] = {
        {"avsrc_test.so", true},   {"avsrc_test.dll", true},      {"libavsrc_test.so", true},
        {"AVSRC_TEST", true},      {"C:\\rec\\avsrc_test.dll", true}, {"/elsewhere/avsrc_test.so", true},
        {"avsrc_test", true},      {"", false},                   {".so", false},
        {"avsrc_nope.dll", false}, {"avsrc_test.exe", false},     {"avsrc_tes", false},
    };
    // Compares pointers, so Find must return the very module that the priority list holds, or
    // null.
    for (const auto& c : cases) EXPECT_EQ(host.Find(c.name), c.found ? test : nullptr) << c.name;
    // The longer name begins with the other module's stem and must still select its own module.
    EXPECT_EQ(host.Find("avsrc_test_basic.dll")->fileName, "avsrc_test_basic.so");
}

TEST(ModuleHostTest, AFolderWithoutModulesGivesAnEmptyHost) {
    const std::string folder = LinkFolder("host-empty", {"other.so"});
    // This text also matches the line for the missing folder below, whose path begins with the
    // same folder. The two hosts together therefore add 2.
    const int before = CountLogLines("", "no media-source module in " + folder);
    {
        zentho::ModuleHost host(folder);
        EXPECT_TRUE(host.InPriorityOrder().empty());
        EXPECT_EQ(host.Find("avsrc_test"), nullptr);
    }
    // This folder was never created. The host must treat it like an empty one and not fail.
    zentho::ModuleHost missing(folder + "missing/");
    EXPECT_TRUE(missing.InPriorityOrder().empty());
    EXPECT_EQ(CountLogLines("", "no media-source module in " + folder), before + 2);
}

}  // namespace
