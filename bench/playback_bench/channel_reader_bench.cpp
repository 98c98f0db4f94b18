// A long channel read through the engine's channel reader (copies, placed
// times) against the module's bare read loop over the same file: a
// five-minute bare .h264 recording (25 pictures a second, PCM sound), clean
// and with a run of 20 pictures stamped an hour late every 20 seconds, which
// the reader looks ahead past and places at the pace.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench/playback_bench/channel_reader_bench.h"
#include "outside/zentho/host/module_host.h"
#include "outside/zentho/read/channel_reader.h"
#include "platform/core/folders.h"
#include "tests/fixtures/h264_recordings/h264_record_builder.h"

namespace {

constexpr int kPictures = 5 * 60 * 25;
// Counted in pictures: 500 at 25 a second are 20 seconds, which gives 15 runs over the 7500
// pictures.
constexpr int kRunEvery = 500;
constexpr int kRunLength = 20;
constexpr uint64_t kHourUs = 3'600'000'000;

// Both paths are empty until WriteChannelReaderFiles has succeeded, so that call has to come
// before the benchmarks run.
std::string g_clean;
std::string g_strayRuns;

// The module is looked up on the first call and shared by both benchmarks; the static host lives
// until the program ends, so the reference stays usable between runs.
zentho::LoadedModule& H264Module() {
    static zentho::ModuleHost host(core::ProgramFolder());
    static zentho::LoadedModule* module = host.Find("avsrc_h264");
    return *module;
}

const std::string& FileOf(const benchmark::State& state) { return state.range(0) != 0 ? g_strayRuns : g_clean; }
const char* LabelOf(const benchmark::State& state) {
    return state.range(0) != 0 ? "a run of 20 stray pictures every 20 s" : "clean";
}

void ModuleReadLoop(benchmark::State& state) {
    // Fetched before the loop, so loading the module on a first call stays out of the measured
    // time. Opening and closing the file are inside it.
    zentho::LoadedModule& module = H264Module();
    int64_t frames = 0;
    for (auto _ : state) {
        void* handle = nullptr;
        if (module.api.ZIDERO_FEOpenFile(FileOf(state).c_str(), 0, nullptr, 0, 1, &handle) != 0) {
            state.SkipWithError("does not open");
            return;
        }
        ZIDERO_FRAME frame{}, info{};
        // Any nonzero result ends the loop, whether it means the end of the file or an error; the
        // frames counter shows how much was read.
        while (module.api.ZIDERO_FEReadFrame(handle, &frame, &info) == 0) {
            benchmark::DoNotOptimize(frame.data);
            ++frames;
        }
        module.api.ZIDERO_FECloseFile(handle);
    }
    // frames adds up over all iterations, and kIsRate divides it by the measured time, so the two
    // loops compare as frames a second.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.SetLabel(LabelOf(state));
}
BENCHMARK(ModuleReadLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ChannelReaderLoop(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) {
        // Declared inside the loop, so the reader is destroyed within the iteration, matching the
        // module loop's close call.
        std::unique_ptr<zentho::ChannelReader> reader;
        if (zentho::ChannelReader::Open(H264Module(), FileOf(state), 0, nullptr, 0, reader) != 0) {
            state.SkipWithError("does not open");
            return;
        }
        zentho::MediaFrame frame;
        while (reader->Read(frame) == zentho::ChannelReader::ReadStatus::Frame) {
            benchmark::DoNotOptimize(frame.pts);
            ++frames;
        }
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.SetLabel(LabelOf(state));
}
BENCHMARK(ChannelReaderLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Builds the recording in memory, moves the times of the stray runs if asked, and saves it in a
// folder of its own. An empty result means failure, which is what WriteChannelReaderFiles tests
// for.
std::string Write(const std::string& root, const std::string& name, bool strayRuns) {
    h264fixtures::H264Plan plan;
    plan.pictures = kPictures;
    plan.gop = 50;
    plan.distinctPictures = 500;
    plan.textured = true;
    h264fixtures::H264Record record = h264fixtures::BuildH264Record(plan);
    int picture = 0;
    for (const h264fixtures::Chunk& chunk : record.chunks) {
        // Sound chunks are passed over before the count goes up, so runs are measured in pictures
        // and the sound keeps its true times.
        if (chunk.type == ZIDERO_FRAME_AUDIO) continue;
        const int at = picture++ % kRunEvery;
        // The last 20 of every 500 pictures are moved: 480 to 499, then 980 to 999, up to 7480 to
        // 7499. The file thus opens with 480 pictures at their proper times, and its final run has
        // no normal picture after it.
        if (!strayRuns || at < kRunEvery - kRunLength) continue;
        const uint64_t pts = chunk.pts + kHourUs;
        // Overwrites the eight bytes in place, so the chunk sizes and the offsets of later chunks
        // stay valid.
        std::memcpy(record.bytes.data() + chunk.offset + 16, &pts, sizeof pts);  // the chunk header's time
    }
    const std::string folder = root + "/channel_reader_bench/" + name + "/";
    core::MakeFolders(folder, 0700);
    const std::string path = folder + h264fixtures::H264Name('1', "101500");
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || fwrite(record.bytes.data(), 1, record.bytes.size(), file) != record.bytes.size()) return {};
    fclose(file);
    return path;
}

}  // namespace

bool WriteChannelReaderFiles(const std::string& root) {
    g_clean = Write(root, "clean", false);
    g_strayRuns = Write(root, "stray_runs", true);
    return !g_clean.empty() && !g_strayRuns.empty();
}
