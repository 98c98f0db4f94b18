// avsrc_krv through the loaded module: every frame of channel 0 of a
// four-channel five-minute .krv by ZIDERO_FEReadFrame, against a plain pread
// loop over every record of the file (the bytes any reader must move); and
// opening to the first frame, finished file against unfinished (scanned).
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_home.h"
#include "outside/quorin/krv_format.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/folders.h"
#include "media_source/zidero.h"
#include "tests/fixtures/krv_recordings/krv_recording_builder.h"

namespace {

// Five minutes at 25 pictures a second, 7,500 in all.
constexpr int kPictures = 5 * 60 * 25;

// The library sits beside the pointers taken from it, because they are valid just as long as the
// module stays loaded.
struct Module {
    core::DynamicLibrary library;
    int (*open)(const char*, int, const ZIDERO_KEY*, int, int, void**) = nullptr;
    int (*read)(void*, ZIDERO_FRAME*, ZIDERO_FRAME*) = nullptr;
    int (*close)(void*) = nullptr;
};

// Filled by Load() in main before the benchmarks run; they call through these pointers without
// checking them again.
Module g_module;
// The paths of the two recordings, set in main before the benchmarks run.
std::string g_finished;
std::string g_unfinished;

// Looks up the three entry points by name in the module beside the program. If one of them is null
// the result is false, and main ends with 1 before any recording is built.
bool Load() {
    g_module.library = core::DynamicLibrary::Open(core::ProgramFolder() + "avsrc_krv.so");
    g_module.open = reinterpret_cast<decltype(g_module.open)>(g_module.library.Symbol("ZIDERO_FEOpenFile"));
    g_module.read = reinterpret_cast<decltype(g_module.read)>(g_module.library.Symbol("ZIDERO_FEReadFrame"));
    g_module.close = reinterpret_cast<decltype(g_module.close)>(g_module.library.Symbol("ZIDERO_FECloseFile"));
    return g_module.open && g_module.read && g_module.close;
}

void ModuleReadChannel0(benchmark::State& state) {
    // Added up over all passes, so it goes to SetBytesProcessed without being multiplied by the
    // iterations.
    int64_t bytes = 0;
    for (auto _ : state) {
        // Opening and closing happen inside the loop, so their cost is part of each pass.
        void* handle = nullptr;
        if (g_module.open(g_finished.c_str(), 0, nullptr, 0, 0, &handle) != 0) {
            state.SkipWithError("the recording does not open");
            return;
        }
        ZIDERO_FRAME frame{};
        // A result of 0 means a frame was delivered. Any other value ends the pass, so the end of
        // the file and a read error look the same here.
        while (g_module.read(handle, &frame, nullptr) == 0) {
            benchmark::DoNotOptimize(frame.data[0]);
            bytes += frame.size;
        }
        g_module.close(handle);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(ModuleReadChannel0)->Unit(benchmark::kMillisecond);

// The baseline: every record's head and payload by pread, nothing else.
void PlainPreadEveryRecord(benchmark::State& state) {
    int64_t bytes = 0;
    // One buffer of the largest payload size serves all records, which keeps allocation out of the
    // loop.
    std::vector<uint8_t> payload(quorin::kMaxPayload);
    for (auto _ : state) {
        const int fd = open(g_finished.c_str(), O_RDONLY);
        // The first record follows the file header directly; from there each head gives the length
        // that leads to the next one.
        uint64_t offset = quorin::kHeaderSize;
        uint8_t head[quorin::kRecordHeadSize];
        quorin::RecordHead record;
        // The walk ends at a head that is cut short, as at the end of the file, or at one that
        // doesn't decode.
        while (pread(fd, head, sizeof head, static_cast<off_t>(offset)) == sizeof head &&
               quorin::DecodeRecordHead(head, record)) {
            // A payload that is cut short ends the walk before its bytes are counted.
            if (pread(fd, payload.data(), record.payloadLength, static_cast<off_t>(offset + sizeof head)) !=
                static_cast<ssize_t>(record.payloadLength))
                break;
            benchmark::DoNotOptimize(payload[0]);
            // Counts payloads of all channels, while ModuleReadChannel0 adds up just the frames it
            // is given. Compare the two by time per pass, not by bytes per second.
            bytes += record.payloadLength;
            offset += sizeof head + record.payloadLength;
        }
        close(fd);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(PlainPreadEveryRecord)->Unit(benchmark::kMillisecond);

void OpenToFirstFrame(benchmark::State& state) {
    // Argument 1 picks the finished recording and 0 the unfinished one; the label below follows
    // the same rule.
    const std::string& path = state.range(0) ? g_finished : g_unfinished;
    for (auto _ : state) {
        void* handle = nullptr;
        if (g_module.open(path.c_str(), 0, nullptr, 0, 0, &handle) != 0) {
            state.SkipWithError("the recording does not open");
            return;
        }
        ZIDERO_FRAME frame{};
        benchmark::DoNotOptimize(g_module.read(handle, &frame, nullptr));
        // Closing is timed too, so the figure covers open, one read and close.
        g_module.close(handle);
    }
    state.SetLabel(state.range(0) ? "finished" : "unfinished");
}
BENCHMARK(OpenToFirstFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Stands first because both recordings are written below its root, and it lives until main
    // returns, after the last benchmark.
    benchsupport::BenchHome home("krv-bench", {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"});
    if (!Load()) return 1;
    krvfixtures::RecordingPlan plan = krvfixtures::FourChannelPlan(kPictures);
    g_finished = home.Root() + "/H20240115-101500N0000F.krv";
    g_unfinished = home.Root() + "/H20240115-111500N0000F.krv";
    krvfixtures::BuildKrvRecording(g_finished, plan);
    // The same plan is built again with this flag alone changed, so the two files hold the same
    // planned recording and differ in being finished.
    plan.finished = false;
    krvfixtures::BuildKrvRecording(g_unfinished, plan);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
