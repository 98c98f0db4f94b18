// AVI recordings through the loaded avsrc_multi module against libavformat
// on the same file: every frame of a five-minute "qel2" recording (25
// pictures a second, key frames near 60 KB) through ZIDERO_FEReadFrame
// against av_read_frame (goal: at least its frames per second), and opening
// plus the first frame against avformat_open_input plus the first packet
// (goal: at most twice its time), with the same recording unfinished
// ("qel1") beside it, and the finished one followed by a 64 MiB zero tail as
// a preallocating recorder leaves it (goal: under a second, and near the
// "finished" baseline: the tail is not walked). Everything is written below
// a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "bench/support/bench_home.h"
#include "bench/support/whole_file_reads.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/folders.h"
#include "media_source/zidero.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"

namespace {

constexpr int kPictures = 5 * 60 * 25;
constexpr size_t kKeyFrameBytes = 60000;
constexpr size_t kFrameBytes = 6000;

struct Module {
    core::DynamicLibrary library;
#define AVIRO_BENCH_POINTER(result, name, parameters, arguments) result(*name) parameters = nullptr;
    ZIDERO_EXPORTS(AVIRO_BENCH_POINTER)
#undef AVIRO_BENCH_POINTER
};

Module g_module;
std::string g_finished;
std::string g_unfinished;
std::string g_zeroTail;

bool LoadModule() {
    g_module.library = core::DynamicLibrary::Open(core::ProgramFolder() + "avsrc_multi.so");
    if (!g_module.library.IsOpen()) return false;
    bool complete = true;
#define AVIRO_BENCH_LOOKUP(result, name, parameters, arguments)                              \
    g_module.name = reinterpret_cast<result(*) parameters>(g_module.library.Symbol(#name)); \
    complete = complete && g_module.name != nullptr;
    ZIDERO_EXPORTS(AVIRO_BENCH_LOOKUP)
#undef AVIRO_BENCH_LOOKUP
    return complete;
}

// Annex B payloads of a recorder's sizes: what is measured is the reading.
std::vector<uint8_t> Payload(size_t size, bool key, int number) {
    std::vector<uint8_t> bytes(size, static_cast<uint8_t>(number));
    bytes[0] = bytes[1] = bytes[2] = 0;
    bytes[3] = 1;
    bytes[4] = key ? 0x65 : 0x41;
    return bytes;
}

// A copy of `from` followed by 64 MiB of zeros.
bool AppendZeroTail(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    const std::vector<char> zeros(1 << 20, 0);
    for (int i = 0; i < 64; ++i) out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    return static_cast<bool>(out.flush());
}

bool WriteRecordings(const std::string& folder) {
    avifixture::RecorderAviBuilder builder;
    builder.Head({}).FinishCode(1);
    const std::vector<uint8_t> audio(104, 0x55);
    for (int i = 0; i < kPictures; ++i) {
        const bool key = i % 25 == 0;
        builder.VideoFrame(avifixture::kStartUs + 40000ull * i, Payload(key ? kKeyFrameBytes : kFrameBytes, key, i),
                           key);
        builder.AudioFrame(audio).AudioFrame(audio);
    }
    g_finished = folder + "/I20160305-101500P1N110.avi";
    g_unfinished = folder + "/I20160305-101500P2N110.avi";
    if (!builder.Write(g_finished)) return false;
    g_zeroTail = folder + "/I20160305-101500P3N110.avi";
    if (!AppendZeroTail(g_finished, g_zeroTail)) return false;
    return builder.Unfinished().Write(g_unfinished);
}

void ModuleReadFrame(benchmark::State& state) {
    benchsupport::ReadEveryFrameThroughModule(state, g_module, g_finished);
}
BENCHMARK(ModuleReadFrame)->Unit(benchmark::kMillisecond);

// The baseline: libavformat's AVI demuxer, parsing off, no stream probing.
void LibavformatReadFrame(benchmark::State& state) {
    benchsupport::ReadEveryPacketThroughLibavformat(state, "avi", g_finished);
}
BENCHMARK(LibavformatReadFrame)->Unit(benchmark::kMillisecond);

void ModuleOpenAndFirstFrame(benchmark::State& state, const std::string* path) {
    for (auto _ : state) {
        void* handle = nullptr;
        if (g_module.ZIDERO_FEOpenFile(path->c_str(), 0, nullptr, 0, 0, &handle) != 0) {
            state.SkipWithError("the recording does not open");
            return;
        }
        ZIDERO_FRAME frame{};
        if (g_module.ZIDERO_FEReadFrame(handle, &frame, nullptr) != 0) state.SkipWithError("no first frame");
        g_module.ZIDERO_FECloseFile(handle);
    }
}
BENCHMARK_CAPTURE(ModuleOpenAndFirstFrame, finished, &g_finished)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ModuleOpenAndFirstFrame, unfinished, &g_unfinished)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ModuleOpenAndFirstFrame, zero_tail_64MiB, &g_zeroTail)->Unit(benchmark::kMicrosecond);

void LibavformatOpenAndFirstPacket(benchmark::State& state) {
    const AVInputFormat* avi = av_find_input_format("avi");
    for (auto _ : state) {
        AVFormatContext* context = nullptr;
        if (avformat_open_input(&context, g_finished.c_str(), avi, nullptr) != 0) {
            state.SkipWithError("libavformat does not open the recording");
            return;
        }
        AVPacket* packet = av_packet_alloc();
        if (av_read_frame(context, packet) != 0) state.SkipWithError("no first packet");
        av_packet_free(&packet);
        avformat_close_input(&context);
    }
}
BENCHMARK(LibavformatOpenAndFirstPacket)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const benchsupport::BenchHome home("aviro_read_bench",
                                       {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"});
    if (home.Root().empty() || !LoadModule() || !WriteRecordings(home.Root())) {
        fprintf(stderr, "aviro_read_bench: the module or the recordings are not ready\n");
        return 1;
    }
    // The payloads are not real pictures: the parser's complaints are noise.
    av_log_set_level(AV_LOG_QUIET);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
