// avsrc_rec and the record parser against their baselines on one five-minute
// record file (CIF, 25 pictures a second, a key frame every 50, two audio
// frames a picture, an information frame a second): every frame through the
// loaded module's ZIDERO_FEReadFrame against libavformat's av_read_frame,
// and every frame through QAN_RP_GetNextFrame + QAN_RP_FreeFrame against
// Asfex's ASF_ReadFrame + ASF_FreeFrame, the parser's own cost. Everything
// is written below a temporary folder, the module's log included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "backends/record_parser/include/recolt.h"
#include "bench/support/bench_home.h"
#include "bench/support/whole_file_reads.h"
#include "outside/asfex/asfex.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/folders.h"
#include "media_source/zidero.h"
#include "tests/fixtures/rec_recordings/record_file_builder.h"

namespace {

constexpr int kSeconds = 300;

struct Module {
    core::DynamicLibrary library;
#define REC_BENCH_POINTER(result, name, parameters, arguments) result(*name) parameters = nullptr;
    ZIDERO_BASIC_EXPORTS(REC_BENCH_POINTER)
#undef REC_BENCH_POINTER
};

Module g_module;
std::string g_recording;

bool LoadModule() {
    g_module.library = core::DynamicLibrary::Open(core::ProgramFolder() + "avsrc_rec.so");
    if (!g_module.library.IsOpen()) return false;
    bool complete = true;
#define REC_BENCH_LOOKUP(result, name, parameters, arguments)                                 \
    g_module.name = reinterpret_cast<result(*) parameters>(g_module.library.Symbol(#name)); \
    complete = complete && g_module.name != nullptr;
    ZIDERO_BASIC_EXPORTS(REC_BENCH_LOOKUP)
#undef REC_BENCH_LOOKUP
    return complete && g_module.ZIDERO_Initialize() == 0;
}

bool WriteRecording(const std::string& folder) {
    g_recording = folder + "/" + recfixture::RecordName('H', 10, 0, 0, 1);
    recfixture::RecordFileSpec spec;
    spec.pictures = kSeconds * 25;
    spec.gop = 50;
    return recfixture::RecordFileBuilder(spec).Write(g_recording);
}

void ModuleReadFrame(benchmark::State& state) {
    benchsupport::ReadEveryFrameThroughModule(state, g_module, g_recording);
}
BENCHMARK(ModuleReadFrame)->Unit(benchmark::kMillisecond);

// The baseline of the module: libavformat's ASF demuxer, no stream probing.
void LibavformatReadFrame(benchmark::State& state) {
    benchsupport::ReadEveryPacketThroughLibavformat(state, "asf", g_recording);
}
BENCHMARK(LibavformatReadFrame)->Unit(benchmark::kMillisecond);

void RecoltGetNextFrame(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) {
        int handle = -1;
        if (QAN_RP_OpenFile(&handle, g_recording.c_str()) != 0) {
            state.SkipWithError("the parser does not open the recording");
            return;
        }
        void* data = nullptr;
        QAN_RP_FRAME_INFO info{};
        while (QAN_RP_GetNextFrame(handle, &data, &info) == 0) {
            benchmark::DoNotOptimize(static_cast<uint8_t*>(data)[info.length - 1]);
            QAN_RP_FreeFrame(handle, &data);
            ++frames;
        }
        QAN_RP_CloseFile(handle);
    }
    benchsupport::CountFrames(state, frames);
}
BENCHMARK(RecoltGetNextFrame)->Unit(benchmark::kMillisecond);

// The baseline of the parser: the container library it reads through.
void AsfexReadFrame(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) {
        AsfReader* reader = nullptr;
        if (ASF_CreateReader(&reader, g_recording.c_str()) != 0) {
            state.SkipWithError("Asfex does not open the recording");
            return;
        }
        AsfFrame frame{};
        while (ASF_ReadFrame(reader, &frame) == 0) {
            benchmark::DoNotOptimize(frame.data[frame.length - 1]);
            ASF_FreeFrame(&frame);
            ++frames;
        }
        ASF_DestroyReader(reader);
    }
    benchsupport::CountFrames(state, frames);
}
BENCHMARK(AsfexReadFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const benchsupport::BenchHome home("rec_bench",
                                       {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"});
    if (home.Root().empty() || !LoadModule() || !WriteRecording(home.Root())) {
        fprintf(stderr, "rec_bench: the module or the recording is not ready\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
