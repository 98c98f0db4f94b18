/*
 * Runs the host's logger beside those of two loaded modules and checks that the three stay
 * separate. The test first compares the logger addresses, then writes to the loggers in turn, and
 * reads the log folder only after all of them are destroyed. LogModule keeps a library together
 * with the functions looked up in it.
 */
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/helpers/log.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/folders.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {


// The function pointers point into the library, so they may be called only while it is open.
struct LogModule {
    std::string name;
    core::DynamicLibrary library;
    void* (*start)() = nullptr;
    void (*write)(const char*) = nullptr;
    void (*stop)() = nullptr;
};

// The cast is unchecked: Function has to match the export's real signature, or the call through it
// is undefined.
template <typename Function>
Function Lookup(const core::DynamicLibrary& library, const char* name) {
    return reinterpret_cast<Function>(library.Symbol(name));
}

// Sorted because readdir promises no order; a folder that cannot be opened gives an empty list.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}


TEST(ModuleLogsTest, HostAndEachModuleWriteTheirOwnLog) {
    const std::string logFolder = core::StateDir() + "Log/";
    testsupport::RemoveTree(logFolder);
    CLog* host = CLog::GetInstance();
    host->SetName("host");

    LogModule modules[] = {{"log_module_a", {}}, {"log_module_b", {}}};
    std::vector<void*> loggers = {host};
    for (LogModule& module : modules) {
        module.library = core::DynamicLibrary::Open(std::string(LOG_MODULE_DIR) + "/" + module.name + ".so");
        ASSERT_TRUE(module.library.IsOpen()) << module.library.Error();
        module.start = Lookup<void* (*)()>(module.library, "LogModuleStart");
        module.write = Lookup<void (*)(const char*)>(module.library, "LogModuleWrite");
        module.stop = Lookup<void (*)()>(module.library, "LogModuleStop");
        ASSERT_TRUE(module.start && module.write && module.stop) << module.library.Error();
        loggers.push_back(module.start());
    }
    // std::unique only finds equal neighbours, so the addresses are sorted first. It returns the
    // end unchanged when all three differ, and an earlier position when two are the same.
    std::sort(loggers.begin(), loggers.end());
    EXPECT_EQ(std::unique(loggers.begin(), loggers.end()), loggers.end()) << "a logger is shared";

    constexpr int kLines = 50;
    // The writers take turns on each round, so a line that went to another logger would upset both
    // the owner check and the count of 50.
    for (int i = 0; i < kLines; ++i) {
        CLog::Write(host, 2, "host: line %d", i);
        for (LogModule& module : modules) module.write(("line " + std::to_string(i)).c_str());
    }
    for (LogModule& module : modules) {
        // Stop has to come before Close, since its code is inside the module and cannot be called
        // once that is unloaded.
        module.stop();
        module.library.Close();
    }
    CLog::DestroyInstance();

    const std::regex name("(host|log_module_a|log_module_b)----"
                          "\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}----"
                          "\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}\\.log");
    const std::vector<std::string> files = FilesIn(logFolder);
    ASSERT_EQ(files.size(), 3u);
    std::vector<std::string> owners;
    for (const std::string& file : files) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(file, match, name)) << file;
        const std::string owner = match[1];
        owners.push_back(owner);
        std::istringstream lines(testsupport::ReadFile(logFolder + file));
        int count = 0;
        // Skips the first 28 characters of the line and compares the owner with its colon and
        // space, six characters for "host: ". A line shorter than 28 characters makes substr
        // throw.
        for (std::string line; std::getline(lines, line); ++count)
            EXPECT_EQ(line.substr(28, owner.size() + 2), owner + ": ") << file << ": " << line;
        EXPECT_EQ(count, kLines) << file;
    }
    // The files were sorted by name, so the owners come out in this order, one file each.
    EXPECT_EQ(owners, (std::vector<std::string>{"host", "log_module_a", "log_module_b"}));
}

}  // namespace
