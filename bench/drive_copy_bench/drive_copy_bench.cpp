// The removable-drive copy job against std::filesystem::copy_file (the
// baseline) on the same sixteen files of 12 MB; the goal is at least 0.8 of
// the baseline's throughput.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "workspace/drive/drive_copy_job.h"

namespace {

// Times the copy job and a plain loop of copy_file calls over the same source files. Folders
// writes the sources on first use and holds the pairs of paths that both benchmarks copy. Each
// iteration starts with an empty target folder, cleared while the timing is paused, so the
// deletion is not charged to either side.
constexpr int kFiles = 16;
constexpr size_t kFileBytes = 12u << 20;

// Removed with everything in it when the program ends.
struct BenchFolders {
    ~BenchFolders() {
        if (!root.empty()) std::filesystem::remove_all(root);
    }
    std::string root;
    std::string source;
    std::string target;
    std::vector<DriveCopyPair> pairs;
};

const BenchFolders& Folders() {
    static const BenchFolders folders = [] {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/drive-copy-bench-XXXXXX";
        BenchFolders made;
        made.root = mkdtemp(pattern);
        made.source = made.root + "/drive/";
        made.target = made.root + "/target/";
        std::filesystem::create_directories(made.source);
        std::filesystem::create_directories(made.target);
        const std::string bytes(kFileBytes, 'r');
        for (int i = 0; i < kFiles; ++i) {
            // The number runs from 10 to 25, so it has two digits in every name.
            const std::string name = "H20160305-1000" + std::to_string(10 + i) + "P1A110.264";
            // The temporary stream is closed at the end of the statement, before the next file is
            // begun.
            std::ofstream(made.source + name, std::ios::binary) << bytes;
            made.pairs.push_back({made.source + name, made.target + name});
        }
        return made;
    }();
    return folders;
}

// copy_file without options fails when the destination exists, so the baseline needs this before
// every iteration.
void ClearTarget(const BenchFolders& folders) {
    std::filesystem::remove_all(folders.target);
    std::filesystem::create_directories(folders.target);
}

void BM_DriveCopyJob(benchmark::State& state) {
    const BenchFolders& folders = Folders();
    for (auto _ : state) {
        state.PauseTiming();
        ClearTarget(folders);
        state.ResumeTiming();
        DriveCopyJob job;
        job.Start(folders.pairs);
        // The result is read only after Join, when the copying has ended.
        job.Join();
        if (job.Result().copied != kFiles) state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileBytes));
}

void BM_FilesystemCopyFile(benchmark::State& state) {
    const BenchFolders& folders = Folders();
    for (auto _ : state) {
        state.PauseTiming();
        ClearTarget(folders);
        state.ResumeTiming();
        for (const DriveCopyPair& pair : folders.pairs) std::filesystem::copy_file(pair.source, pair.destination);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileBytes));
}

// Real time includes waiting and work on other threads, which the benchmark thread's CPU time
// would leave out.
BENCHMARK(BM_FilesystemCopyFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DriveCopyJob)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
