// avsrc_multi through the loaded module against its baselines: every frame
// of a one-minute recorder file through ZIDERO_FEReadFrame against
// libavformat's av_read_frame on the same file, and ZIDERO_SearchFile over a
// folder of 10,000 small recordings against the bare wildcard listing of it.
// Everything is written below a temporary folder, the module's log included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "bench/support/bench_home.h"
#include "bench/support/whole_file_reads.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"
#include "media_source/zidero.h"
#include "tests/fixtures/media_streams/g726_audio.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"

namespace {

constexpr int kSeconds = 60;
constexpr int kSlots = 2500;
constexpr int kChannels = 4;

struct Module {
    core::DynamicLibrary library;
#define MULTI_BENCH_POINTER(result, name, parameters, arguments) result(*name) parameters = nullptr;
    ZIDERO_EXPORTS(MULTI_BENCH_POINTER)
#undef MULTI_BENCH_POINTER
};

std::string g_folder;
Module g_module;
std::string g_recording;
std::string g_searchFolder;

ExtInfoBlocks Info(int second) {
    ExtInfoBlocks blocks;
    blocks.hasGps = blocks.hasSensor = blocks.hasExtra = true;
    blocks.gps.valid = 1;
    blocks.gps.latitude = 22.5 + second * 1e-4;
    blocks.gps.longitude = 113.9;
    blocks.sensor.sensorScale = 1000;
    return blocks;
}

bool LoadModule() {
    g_module.library = core::DynamicLibrary::Open(core::ProgramFolder() + "avsrc_multi.so");
    if (!g_module.library.IsOpen()) return false;
    bool complete = true;
#define MULTI_BENCH_LOOKUP(result, name, parameters, arguments)                                   \
    g_module.name = reinterpret_cast<result(*) parameters>(g_module.library.Symbol(#name)); \
    complete = complete && g_module.name != nullptr;
    ZIDERO_EXPORTS(MULTI_BENCH_LOOKUP)
#undef MULTI_BENCH_LOOKUP
    return complete;
}

// One minute of CIF H.264 at 25 pictures a second, two audio frames a
// picture, an information frame a second.
bool WriteRecording() {
    g_recording = g_folder + "/H20160305-101500P1N110.264";
    multifixture::RecorderAsfBuilder builder;
    mediastreams::NumberedH264Source source;
    const std::vector<std::vector<uint8_t>> audio = mediastreams::G726AudioFrames(2 * kSeconds * 25);
    for (int i = 0; i < kSeconds * 25; ++i) {
        const mediastreams::EncodedPicture picture = source.Next();
        builder.Video(40 * i, picture.bytes, picture.keyFrame);
        builder.Audio(40 * i, audio[2 * i]).Audio(40 * i + 20, audio[2 * i + 1]);
        if (i % 25 == 0) builder.Info(40 * i, Info(i / 25));
    }
    return builder.Write(g_recording);
}

// 2,500 slots of four channels, each file one small key frame and one
// information frame.
bool WriteSearchFolder() {
    g_searchFolder = g_folder + "/2016-03-05/";
    std::filesystem::create_directories(g_searchFolder);
    mediastreams::NumberedH264Source source(mediastreams::H264Options{176, 144, 25, 25});
    const mediastreams::EncodedPicture picture = source.Next();
    for (int slot = 0; slot < kSlots; ++slot) {
        const int second = slot * 30;
        for (int channel = 1; channel <= kChannels; ++channel) {
            char name[64];
            snprintf(name, sizeof name, "H20160305-%02d%02d%02dP1N%d10.264", second / 3600, second / 60 % 60,
                     second % 60, channel);
            multifixture::RecorderAsfBuilder builder;
            builder.Video(0, picture.bytes, true).Info(0, Info(0));
            if (!builder.Write(g_searchFolder + name)) return false;
        }
    }
    return true;
}

void ModuleReadFrame(benchmark::State& state) {
    benchsupport::ReadEveryFrameThroughModule(state, g_module, g_recording);
}
BENCHMARK(ModuleReadFrame)->Unit(benchmark::kMillisecond);

// The baseline: libavformat's ASF demuxer, parsing off, no stream probing.
void LibavformatReadFrame(benchmark::State& state) {
    benchsupport::ReadEveryPacketThroughLibavformat(state, "asf", g_recording);
}
BENCHMARK(LibavformatReadFrame)->Unit(benchmark::kMillisecond);

void ModuleSearchFile(benchmark::State& state) {
    int groups = 0;
    for (auto _ : state) {
        groups = 0;
        g_module.ZIDERO_SearchFile(g_searchFolder.c_str(), &groups,
                                   [](const ZIDERO_FILE_GROUP*, void* user) { ++*static_cast<int*>(user); });
    }
    if (groups != kSlots) state.SkipWithError("not every slot was found");
    state.counters["files"] = kSlots * kChannels;
}
BENCHMARK(ModuleSearchFile)->Unit(benchmark::kMillisecond);

// The baseline: the wildcard listing the search starts from.
void WildcardListing(benchmark::State& state) {
    for (auto _ : state) {
        const auto entries = core::ListFolder(g_searchFolder, "*-*.*");
        benchmark::DoNotOptimize(entries->size());
    }
}
BENCHMARK(WildcardListing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const benchsupport::BenchHome home("multi_bench",
                                       {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"});
    g_folder = home.Root();
    if (g_folder.empty() || !LoadModule() || !WriteRecording() || !WriteSearchFolder()) {
        fprintf(stderr, "multi_bench: the module or the recordings are not ready\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
