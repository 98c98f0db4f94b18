// The batch conversion against ffmpeg: eight silent one-channel recordings
// of two minutes of textured D1, each converted to MP4 by the real scheduler
// and the real converter program with 1, 2 and 4 places, against eight
// `ffmpeg -c copy` processes run at once on the same pictures as raw H.264
// (the baseline). Goals on 8+ cores: 4 places reach at least 0.4 of the
// baseline's groups a second, and 2 and 4 places at least 1.8 and 3.2 times
// the groups a second of 1 place. The recordings are encoded once into the
// build folder's cache and found there by later runs.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bench/support/bench_home.h"
#include "bench/support/run_benchmarks.h"
#include "platform/core/folders.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
#include "tools/convert/convert_scheduler.h"

extern char** environ;

namespace {

constexpr int kGroups = 8;
constexpr int kSeconds = 120;
constexpr int kFramesPerSecond = 25;
constexpr int kWidth = 704;
constexpr int kHeight = 576;
constexpr int kGop = 50;
const std::string kCache = BATCH_CONVERT_BENCH_CACHE;

double g_baselineGroupsPerSecond = 0;
double g_onePlaceGroupsPerSecond = 0;

std::string RecordingPath(int group) {
    char name[64];
    std::snprintf(name, sizeof name, "H20160305-10%02d00P1N110.264", group * 2);
    return kCache + name;
}
std::string RawStreamPath() { return kCache + "pictures.h264"; }
std::string CompleteMark() { return kCache + "complete"; }

// The eight recordings and the raw stream; written when the cache lacks them.
bool EnsureRecordings() {
    if (std::filesystem::exists(CompleteMark())) return true;
    std::filesystem::create_directories(kCache);
    mediastreams::H264Options options;
    options.width = kWidth;
    options.height = kHeight;
    options.gop = kGop;
    options.textured = true;
    const std::vector<mediastreams::EncodedPicture>& pictures =
        mediastreams::NumberedH264Pictures(kSeconds * kFramesPerSecond, options);
    std::ofstream raw(RawStreamPath(), std::ios::binary | std::ios::trunc);
    for (const mediastreams::EncodedPicture& picture : pictures)
        raw.write(reinterpret_cast<const char*>(picture.bytes.data()), std::streamsize(picture.bytes.size()));
    if (!raw.flush()) return false;
    for (int group = 0; group < kGroups; ++group) {
        multifixture::RecorderHeaderSpec header;
        header.start = SYSTEMTIME{2016, 3, 6, 5, 10, WORD(group * 2), 0, 0};
        multifixture::AsfStreamSpec streams;
        streams.width = kWidth;
        streams.height = kHeight;
        multifixture::RecorderAsfBuilder builder;
        builder.Header(header).Streams(streams);
        for (size_t i = 0; i < pictures.size(); ++i) {
            const int64_t timeMs = int64_t(i) * 1000 / kFramesPerSecond;
            builder.Video(timeMs, pictures[i].bytes, pictures[i].keyFrame);
            if (i % kFramesPerSecond == 0) builder.Info(timeMs, ExtInfoBlocks{});
        }
        std::string error;
        if (!builder.Write(RecordingPath(group), &error)) {
            std::fprintf(stderr, "%s: %s\n", RecordingPath(group).c_str(), error.c_str());
            return false;
        }
    }
    return std::ofstream(CompleteMark()).good();
}

// The groups a second of timed runs that took `seconds` in all, as a counter.
double GroupsPerSecond(benchmark::State& state, double seconds) {
    const double rate = seconds > 0 ? double(kGroups) * double(state.iterations()) / seconds : 0;
    state.counters["groups_per_s"] = rate;
    return rate;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void EmptyFolder(const std::string& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

BatchSnapshot Batch(const std::string& outputFolder) {
    BatchSnapshot snapshot;
    for (int group = 0; group < kGroups; ++group) {
        BatchGroup batchGroup;
        batchGroup.key = group;
        batchGroup.hasCheckedRow = true;
        batchGroup.task.paths = {RecordingPath(group)};
        batchGroup.task.channels = {0};
        batchGroup.task.endMs = kSeconds * 1000;
        batchGroup.task.output = outputFolder + std::to_string(group) + ".mp4";
        snapshot.groups.push_back(std::move(batchGroup));
    }
    std::strcpy(reinterpret_cast<char*>(snapshot.header.openParam), "avsrc_multi.so");
    return snapshot;
}

// Waits for every group's end as the dialog does: the scheduler's reports,
// and its status poll once a second after the last hand-out.
class BatchEnds {
public:
    ConvertSchedulerEvents Events() {
        ConvertSchedulerEvents events;
        events.report = [this](int, int state, int value) {
            if (state == 1) End(value == 0);
        };
        events.skipped = [this](int) { End(false); };
        events.lastHandedOut = [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            polling_ = true;
        };
        return events;
    }
    // False when a group failed or the batch took longer than 10 minutes.
    bool Wait(ConvertScheduler& scheduler) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        std::unique_lock<std::mutex> lock(mutex_);
        while (ended_ < kGroups && std::chrono::steady_clock::now() < deadline) {
            changed_.wait_for(lock, std::chrono::seconds(1));
            if (polling_ && ended_ < kGroups) {
                lock.unlock();
                scheduler.PollStatus(scheduler.Places());
                lock.lock();
            }
        }
        return ended_ == kGroups && failed_ == 0;
    }

private:
    void End(bool converted) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++ended_;
        failed_ += converted ? 0 : 1;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int ended_ = 0;
    int failed_ = 0;
    bool polling_ = false;
};

void BM_FfmpegCopyAll(benchmark::State& state) {
    const std::string folder = std::filesystem::temp_directory_path().string() + "/batch-convert-bench-ffmpeg/";
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyFolder(folder);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::vector<pid_t> children;
        for (int group = 0; group < kGroups; ++group) {
            const std::string output = folder + std::to_string(group) + ".mp4";
            const std::string input = RawStreamPath();
            std::vector<const char*> argv = {"ffmpeg", "-v", "error", "-i", input.c_str(), "-c", "copy",
                                             output.c_str(), nullptr};
            pid_t child = 0;
            if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
                return state.SkipWithError("ffmpeg did not start");
            children.push_back(child);
        }
        bool copied = true;
        for (pid_t child : children) {
            int status = 0;
            copied = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && copied;
        }
        if (!copied) return state.SkipWithError("ffmpeg failed");
        seconds += SecondsSince(start);
    }
    std::filesystem::remove_all(folder);
    g_baselineGroupsPerSecond = GroupsPerSecond(state, seconds);
}

void BM_Batch(benchmark::State& state) {
    const int places = int(state.range(0));
    const std::string folder = std::filesystem::temp_directory_path().string() + "/batch-convert-bench-batch/";
    // The converter beside this program, as the player starts it.
    ConvertScheduler scheduler(core::ProgramFolder() + "TarvikConvert", places);
    if (!scheduler.MapSharedMemory()) return state.SkipWithError("no shared segment");
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyFolder(folder);
        BatchEnds ends;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!scheduler.Start(Batch(folder), ends.Events())) return state.SkipWithError("the batch did not start");
        if (!ends.Wait(scheduler)) return state.SkipWithError("a group failed or the batch did not end");
        seconds += SecondsSince(start);
    }
    std::filesystem::remove_all(folder);
    const double rate = GroupsPerSecond(state, seconds);
    if (places == 1) g_onePlaceGroupsPerSecond = rate;
    if (g_baselineGroupsPerSecond > 0) state.counters["of_ffmpeg"] = rate / g_baselineGroupsPerSecond;
    if (g_onePlaceGroupsPerSecond > 0) state.counters["of_1_place"] = rate / g_onePlaceGroupsPerSecond;
}

}  // namespace

// Registered in this order: each ratio needs the runs before it.
BENCHMARK(BM_FfmpegCopyAll)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch)->Arg(1)->Arg(2)->Arg(4)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // The converters' logs and settings go to a home of the run's own.
    benchsupport::BenchHome home("batch-convert-bench",
                                 {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"});
    if (!EnsureRecordings()) {
        std::fprintf(stderr, "cannot write the recordings to %s\n", kCache.c_str());
        return 1;
    }
    return benchsupport::RunBenchmarks(argc, argv);
}
