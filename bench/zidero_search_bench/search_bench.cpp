// ZIDERO_SearchFile of the test module over one folder of 16 channels x 300
// time slots, against the least any search must do: list the folder with
// ListFolder and read each file's header once.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/dynamic_library.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"
#include "media_source/zidero.h"
#include "tests/fixtures/tst_recordings/tst_recording_builder.h"

namespace {

constexpr int kChannels = 16;
constexpr int kSlots = 300;
// Has to match the names TstPath produces, or the baseline would list and read fewer files than
// the module searches.
constexpr char kPattern[] = "T*-*-*.tst";

// Writable, since mkdtemp fills in the X characters in place; RemoveHome reads the result.
char g_home[] = "/tmp/zidero-search-bench-XXXXXX";

void RemoveHome() { std::filesystem::remove_all(g_home); }

// A private home (the module logs into it) holding the recordings; removed
// when the program ends.
const std::string& Folder() {
    static const std::string folder = [] {
        char* home = mkdtemp(g_home);
        if (home == nullptr) abort();
        // Registered as soon as the folder exists, so a normal exit removes it whatever happens
        // later in the setup.
        atexit(RemoveHome);
        // Set before any benchmark opens the module, because both call Folder() first.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            setenv(variable, home, 1);
        const std::string recordings = std::string(home) + "/recordings/";
        core::MakeFolders(recordings, 0700);
        TstRecordingSpec spec;
        spec.description.durationMs = 10000;
        spec.frames = VideoFrames(2, 1, 0, 40000);
        for (int slot = 0; slot < kSlots; ++slot) {
            // Six slots of ten seconds fill a minute: slot 299 starts at 10:49:50. The hour is
            // fixed, so more than 360 slots would give a minute of 60.
            spec.description.start = MakeSystemTime(2016, 3, 5, 10, slot / 6, slot % 6 * 10);
            for (int channel = 0; channel < kChannels; ++channel) {
                if (!WriteTstRecording(TstPath(recordings, spec.description.start, channel), spec)) abort();
            }
        }
        return recordings;
    }();
    return folder;
}

// The user pointer is the caller's int64_t, which keeps counting across all passes.
void CountGroup(const ZIDERO_FILE_GROUP*, void* user) { ++*static_cast<int64_t*>(user); }

void BM_ModuleSearchFile(benchmark::State& state) {
    const std::string& folder = Folder();
    // Stays in scope for the whole run, because search points into this library.
    const core::DynamicLibrary module = core::DynamicLibrary::Open(core::ProgramFolder() + "avsrc_test.so");
    using SearchFile = int (*)(const char*, void*, ZIDERO_GROUP_CALLBACK);
    // The symbol is an untyped address, so nothing checks that SearchFile matches the exported
    // function; the two have to be kept alike by hand.
    const auto search = reinterpret_cast<SearchFile>(module.Symbol("ZIDERO_SearchFile"));
    if (search == nullptr) {
        state.SkipWithError(module.Error().c_str());
        return;
    }
    int64_t groups = 0;
    for (auto _ : state) search(folder.c_str(), &groups, CountGroup);
    state.counters["groups per search"] = static_cast<double>(groups) / static_cast<double>(state.iterations());
    // Items are files, 4,800 a pass, the same as in the baseline, which makes the two rates
    // comparable even though a search reports groups.
    state.SetItemsProcessed(state.iterations() * kChannels * kSlots);
}
BENCHMARK(BM_ModuleSearchFile)->Unit(benchmark::kMillisecond);

// Baseline: one listing and one header read per file, nothing else.
void BM_ListAndReadHeaders(benchmark::State& state) {
    const std::string& folder = Folder();
    // One buffer serves all files, so no allocation per file is measured beyond the path string.
    // Only the first 4 KiB of a file are read.
    std::vector<uint8_t> buffer(4096);
    int64_t headers = 0;
    for (auto _ : state) {
        const auto entries = core::ListFolder(folder, kPattern);
        for (const core::FolderEntry& entry : *entries) {
            const int fd = open((folder + entry.name).c_str(), O_RDONLY | O_CLOEXEC);
            const ssize_t got = read(fd, buffer.data(), buffer.size());
            close(fd);
            TstHeader header;
            size_t framesAt = 0;
            // The test for a positive count comes before the cast, since a failed read returns -1,
            // which would turn into a huge size.
            if (got > 0 && ParseTstHeader(buffer.data(), static_cast<size_t>(got), header, framesAt)) ++headers;
        }
    }
    state.counters["headers per pass"] = static_cast<double>(headers) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kChannels * kSlots);
}
BENCHMARK(BM_ListAndReadHeaders)->Unit(benchmark::kMillisecond);

}  // namespace
