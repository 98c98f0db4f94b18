// The playback engine against plain libavcodec on the same D1 streams: the
// pictures a second it decodes and renders for a 4- and a 16-channel group
// into sinks of cell size, against one decoding thread per stream with the
// packets in memory (the goal's baseline), and the same with each picture
// scaled to the cell; and the time from a seek until every channel has
// presented the picture there, beside a seek-and-decode of one stream.
// Runs beside the test module, which reads the group.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/playback_bench/channel_reader_bench.h"
#include "bench/playback_bench/engine_group_session.h"
#include "bench/playback_bench/libavcodec_baseline.h"
#include "bench/playback_bench/memory_stream.h"
#include "bench/playback_bench_group/bench_group.h"
#include "bench/support/bench_home.h"
#include "bench/support/process_cpu.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/media/video_decoder.h"

namespace {

using namespace playbackbench;

constexpr int kSeekTargets = 20;

BenchGroup g_group;
std::shared_ptr<zentho::ManualTimeSource> g_clock;
// Pictures a second of the baselines by channel count, for the engine's
// ratios.
std::map<int, double> g_decodeRates;
std::map<int, double> g_decodeAndScaleRates;
// Processor seconds a picture of the decode+scale baseline took, by channel
// count: the cost ratio holds on a busy machine, where the rates do not.
std::map<int, double> g_decodeAndScaleCpu;

using benchsupport::ProcessCpu;

// Processor time a picture, and the kernel's share of it.
void ReportCpu(benchmark::State& state, const ProcessCpu& used, double pictures) {
    state.counters["cpu ms/picture"] = 1000 * used.Total() / pictures;
    state.counters["kernel share"] = used.Total() > 0 ? used.kernelSeconds / used.Total() : 0;
}

QSize CellSize(int channels) { return channels > 4 ? QSize(480, 270) : QSize(960, 540); }

// The streams of the first `channels` channels, read once per process.
const std::vector<MemoryStream>& Streams(int channels) {
    static std::map<int, std::vector<MemoryStream>> streams;
    std::vector<MemoryStream>& read = streams[channels];
    for (int position = static_cast<int>(read.size()); position < channels; ++position)
        read.push_back(ReadMemoryStream(g_group.paths[position]));
    return read;
}

// The same random targets (ms from the group start) for every seek benchmark.
std::vector<int> SeekTargets() {
    std::mt19937 random(20160307);
    std::uniform_int_distribution<int> target(0, g_group.durationMs - 1);
    std::vector<int> targets;
    for (int i = 0; i < kSeekTargets; ++i) targets.push_back(target(random));
    return targets;
}

void ReportLatencies(benchmark::State& state, const std::vector<double>& seconds) {
    double sum = 0;
    double longest = 0;
    for (const double value : seconds) {
        sum += value;
        longest = std::max(longest, value);
    }
    state.counters["mean ms"] = 1000 * sum / static_cast<double>(seconds.size());
    state.counters["max ms"] = 1000 * longest;
}

// Both channel counts, each side of a decode ratio run for five seconds:
// one pass of 16 channels lasts about two, and a single pass swings with
// whatever else the machine runs at that moment.
void DecodeRatioRuns(benchmark::internal::Benchmark* runs) {
    runs->ArgName("channels")->Arg(4)->Arg(16)->UseManualTime()->MinTime(5.0)->Unit(benchmark::kMillisecond);
}

// One decoding thread a stream, all at once; with `scaleTo`, each picture
// also scaled to it.
void DecodeStreams(benchmark::State& state, int channels, QSize scaleTo, std::map<int, double>& rates,
                   std::map<int, double>* cpuPerPicture = nullptr) {
    try {
        const std::vector<MemoryStream>& streams = Streams(channels);
        std::vector<std::unique_ptr<BaselineDecoder>> decoders;
        for (int position = 0; position < channels; ++position)
            decoders.push_back(std::make_unique<BaselineDecoder>(zentho::DecoderThreadsFor(channels), scaleTo));
        double seconds = 0;
        int64_t pictures = 0;
        ProcessCpu used;
        for (auto _ : state) {
            const ProcessCpu before = ProcessCpu::Now();
            const ParallelDecodeResult run = DecodeInParallel(decoders, streams);
            used += ProcessCpu::Now() - before;
            state.SetIterationTime(run.seconds);
            seconds += run.seconds;
            pictures += run.pictures;
        }
        rates[channels] = static_cast<double>(pictures) / seconds;
        state.counters["pictures/s"] = rates[channels];
        ReportCpu(state, used, static_cast<double>(pictures));
        if (cpuPerPicture != nullptr) (*cpuPerPicture)[channels] = used.Total() / static_cast<double>(pictures);
        state.SetLabel(std::to_string(zentho::DecoderThreadsFor(channels)) + " decoder threads a stream");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// The baseline of the goal.
void LibavcodecDecode(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    DecodeStreams(state, channels, QSize(), g_decodeRates);
}
BENCHMARK(LibavcodecDecode)->Apply(DecodeRatioRuns);

// Tells the cost of scaling to the cell apart from the engine's own.
void LibavcodecDecodeAndScale(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    DecodeStreams(state, channels, CellSize(channels), g_decodeAndScaleRates, &g_decodeAndScaleCpu);
}
BENCHMARK(LibavcodecDecodeAndScale)->Apply(DecodeRatioRuns);

void EngineDecodeAndRender(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    try {
        double seconds = 0;
        zentho::PipelineCounters totals;
        ProcessCpu used;
        for (auto _ : state) {
            EngineGroupSession session(g_group, channels, CellSize(channels), *g_clock);
            const ProcessCpu before = ProcessCpu::Now();
            const double run = session.PlayEveryPicture();
            used += ProcessCpu::Now() - before;
            state.SetIterationTime(run);
            seconds += run;
            const zentho::PipelineCounters counts = session.Totals();
            totals.decoded += counts.decoded;
            totals.rendered += counts.rendered;
            totals.presented += counts.presented;
        }
        const double iterations = static_cast<double>(state.iterations());
        // PlayEveryPicture returns once each channel has presented every picture.
        const double rate = iterations * channels * g_group.frameCount / seconds;
        state.counters["pictures/s"] = rate;
        if (g_decodeRates.count(channels) != 0) state.counters["vs decode"] = rate / g_decodeRates[channels];
        if (g_decodeAndScaleRates.count(channels) != 0)
            state.counters["vs decode+scale"] = rate / g_decodeAndScaleRates[channels];
        const double pictures = iterations * channels * g_group.frameCount;
        ReportCpu(state, used, pictures);
        // The baseline's processor time a picture over the engine's.
        if (g_decodeAndScaleCpu.count(channels) != 0 && used.Total() > 0)
            state.counters["cpu vs decode+scale"] = g_decodeAndScaleCpu[channels] / (used.Total() / pictures);
        // Each a run: every picture decoded is rendered and presented.
        state.counters["decoded"] = static_cast<double>(totals.decoded) / iterations;
        state.counters["rendered"] = static_cast<double>(totals.rendered) / iterations;
        state.counters["presented"] = static_cast<double>(totals.presented) / iterations;
        const QSize cell = CellSize(channels);
        state.SetLabel("sinks " + std::to_string(cell.width()) + "x" + std::to_string(cell.height()));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(EngineDecodeAndRender)->Apply(DecodeRatioRuns);

void EngineSeekToPicture(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    try {
        const std::vector<int> targets = SeekTargets();
        EngineGroupSession session(g_group, channels, CellSize(channels), *g_clock);
        std::vector<double> latencies;
        for (auto _ : state) {
            double seconds = 0;
            for (const int ms : targets) {
                latencies.push_back(session.SeekToPicture(ms));
                seconds += latencies.back();
            }
            state.SetIterationTime(seconds);
        }
        ReportLatencies(state, latencies);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(EngineSeekToPicture)->ArgName("channels")->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

// One stream with the decoder threads the engine gives a channel of a group
// of that many channels.
void LibavcodecSeekToPicture(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    try {
        const MemoryStream& stream = Streams(1).front();
        BaselineDecoder decoder(zentho::DecoderThreadsFor(channels));
        const std::vector<int> targets = SeekTargets();
        std::vector<double> latencies;
        for (auto _ : state) {
            double seconds = 0;
            for (const int ms : targets) {
                // The first picture at or after the target, as the engine presents.
                const int picture = std::min(g_group.frameCount - 1, (ms + kFrameIntervalMs - 1) / kFrameIntervalMs);
                const auto start = std::chrono::steady_clock::now();
                if (!decoder.DecodeTo(stream, picture)) {
                    state.SkipWithError("a target picture never came out of the decoder");
                    return;
                }
                latencies.push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                seconds += latencies.back();
            }
            state.SetIterationTime(seconds);
        }
        ReportLatencies(state, latencies);
        state.SetLabel("one stream, " + std::to_string(zentho::DecoderThreadsFor(channels)) + " decoder threads");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(LibavcodecSeekToPicture)
    ->ArgName("channels")
    ->Arg(4)
    ->Arg(16)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const benchsupport::BenchHome home("playback_bench", {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                                          "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"});
    if (home.Root().empty()) {
        fprintf(stderr, "playback_bench: no temporary home\n");
        return 1;
    }
    try {
        g_group = LoadOrWriteBenchGroup(PLAYBACK_BENCH_CACHE);
    } catch (const std::exception& error) {
        fprintf(stderr, "playback_bench: %s\n", error.what());
        return 1;
    }
    if (!WriteChannelReaderFiles(home.Root())) {
        fprintf(stderr, "playback_bench: the channel reader's recordings cannot be written\n");
        return 1;
    }
    g_clock = std::make_shared<zentho::ManualTimeSource>();
    zentho::SetTimeSourceForNewSessions(g_clock);
    AVPLAY_Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AVPLAY_UnInitialize();
    zentho::SetTimeSourceForNewSessions(nullptr);
    return 0;
}
