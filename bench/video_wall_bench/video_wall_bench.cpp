// The video wall's cost over the engine alone, both playing the 16-channel
// D1 group at real-time pace on the steady clock: after a second's warm-up,
// ten seconds of process CPU per second of playback, pictures presented per
// channel per second and the share of due pictures presented in time. The
// baseline plays into counting sinks of the sizes the wall's views take in
// its 16-cell layout at 1920 x 1080; the wall plays at that size offscreen
// with the event loop running, and adds its cells' paints and its ratio to
// the baseline's CPU and the share of due pictures its cells painted. Runs
// beside the test module, which reads the group.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/playback_bench_group/bench_group.h"
#include "bench/playback_bench_group/counting_sink.h"
#include "bench/support/bench_home.h"
#include "bench/video_wall_bench/paint_counter.h"
#include "bench/video_wall_bench/playback_window.h"
#include "bench/video_wall_bench/wall_view_sizes.h"
#include "app/language.h"
#include "app/setting.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/play/session_seams.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/engine/play_engine.h"
#include "workspace/wall/wnd_video.h"

namespace {

using namespace wallbench;

playbackbench::BenchGroup g_group;
// The baseline's CPU seconds per second of playback, for the wall's ratio.
double g_engineCpuPerSecond = 0;

constexpr int kChannels = playbackbench::kWallShape.channels;
constexpr double kPicturesPerSecond = 1000.0 / playbackbench::kFrameIntervalMs;

int64_t PresentedOf(int handle) {
    int64_t total = 0;
    for (int channel = 0; channel < kChannels; ++channel) {
        zentho::PipelineCounters counters;
        if (zentho::GetPipelineCounters(handle, channel, &counters) == 0) total += counters.presented;
    }
    return total;
}

void ReportFigures(benchmark::State& state, const PlaybackFigures& figures) {
    state.SetIterationTime(figures.seconds);
    state.counters["CPU s/s"] = figures.cpuSeconds / figures.seconds;
    state.counters["pictures/ch/s"] = static_cast<double>(figures.presented) / kChannels / figures.seconds;
    state.counters["in time"] =
        static_cast<double>(figures.presented) / (kChannels * kPicturesPerSecond * figures.seconds);
}

std::string SizeText(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

void SleepFor(std::chrono::milliseconds span) { std::this_thread::sleep_for(span); }

void RunEventLoopFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The wall's player is the one playback handle open in the process; handles
// count up from 1 and are never reused, so the first one that answers is it.
int OnlyOpenPlaybackHandle() {
    constexpr int kHandleSearchLimit = 100'000;
    for (int handle = 1; handle < kHandleSearchLimit; ++handle) {
        zentho::PipelineCounters counters;
        if (zentho::GetPipelineCounters(handle, 0, &counters) == 0) return handle;
    }
    throw std::runtime_error("no playback handle is open");
}

// The group as the main window lists a found slot.
RecordFileEntry SlotOf(const playbackbench::BenchGroup& group) {
    RecordFileEntry entry{};
    std::memcpy(entry.group.paths, group.paths, sizeof entry.group.paths);
    std::memcpy(entry.group.channel, group.channels, sizeof entry.group.channel);
    entry.group.count = kChannels;
    entry.group.durationMs = static_cast<uint32_t>(group.durationMs);
    return entry;
}

// The baseline: the engine alone into counting sinks.
void BM_EngineAlone(benchmark::State& state) {
    try {
        const std::vector<QSize> sizes = WallViewSizes(playbackbench::kGroupWidth, playbackbench::kGroupHeight);
        playbackbench::PresentBoard board(kChannels);
        std::vector<std::unique_ptr<playbackbench::CountingSink>> sinks;
        AvView views[16] = {};
        for (int channel = 0; channel < kChannels; ++channel) {
            sinks.push_back(std::make_unique<playbackbench::CountingSink>(board, channel, sizes[channel]));
            views[channel] = sinks.back().get();
        }
        int handle = 0;
        const int opened = AVPLAY_OpenFile(&g_group.param, g_group.paths, g_group.channels, views, kChannels,
                                           nullptr, 0, 0, &handle);
        if (opened != 0) throw std::runtime_error("AVPLAY_OpenFile gave " + std::to_string(opened));
        PlaybackFigures figures;
        for (auto _ : state) {
            if (AVPLAY_Play(handle) != 0) throw std::runtime_error("AVPLAY_Play failed");
            figures = MeasurePlayback(SleepFor, [&] { return PresentedOf(handle); }, [] { return int64_t{0}; });
        }
        AVPLAY_CloseFile(handle);
        ReportFigures(state, figures);
        g_engineCpuPerSecond = figures.cpuSeconds / figures.seconds;
        state.SetLabel("sinks " + SizeText(sizes[0]));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_EngineAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The wall playing the group offscreen, its event loop running.
void BM_Wall(benchmark::State& state) {
    try {
        CDlgVideo wall;
        wall.resize(kWallWidth, kWallHeight);
        wall.show();
        wall.SetOpenParam(g_group.param);
        wall.SetFileList({SlotOf(g_group)});
        PaintCounter paints;
        for (int channel = 0; channel < kChannels; ++channel) paints.Watch(wall.GetCell(channel)->View());
        if (wall.PlayFileByIndex(0, true) != 1) throw std::runtime_error("the wall did not open the group");
        const int handle = OnlyOpenPlaybackHandle();
        PlaybackFigures figures;
        for (auto _ : state) {
            figures = MeasurePlayback(RunEventLoopFor, [&] { return PresentedOf(handle); },
                                      [&] { return paints.Paints(); });
        }
        const QSize view = wall.GetCell(0)->View()->size();
        wall.StopPlay();
        ReportFigures(state, figures);
        state.counters["paints/cell/s"] = static_cast<double>(figures.paints) / kChannels / figures.seconds;
        // A view keeps only the latest picture and paints at most once per
        // queued repaint, so a picture presented between two paints is never
        // shown: the share of due pictures that reached the screen.
        state.counters["painted share"] =
            static_cast<double>(figures.paints) / (kChannels * kPicturesPerSecond * figures.seconds);
        if (g_engineCpuPerSecond > 0) {
            state.counters["vs engine"] = figures.cpuSeconds / figures.seconds / g_engineCpuPerSecond;
        }
        state.SetLabel("views " + SizeText(view));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_Wall)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    const benchsupport::BenchHome home("video_wall_bench", {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                                            "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"});
    if (home.Root().empty()) {
        fprintf(stderr, "video_wall_bench: no temporary home\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    try {
        g_group = playbackbench::LoadOrWriteBenchGroup(PLAYBACK_BENCH_CACHE);
    } catch (const std::exception& error) {
        fprintf(stderr, "video_wall_bench: %s\n", error.what());
        return 1;
    }
    QApplication application(argc, argv);
    CSetting::GetInstance()->Load(QApplication::arguments());
    CLanguage::GetInstance()->SetLanguageFile(CSetting::GetInstance()->GetProgramFolder() +
                                              QStringLiteral("Language/english"));
    InitPlayEngine();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UninitPlayEngine();
    return 0;
}
