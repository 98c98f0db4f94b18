// avsrc_h264 through the loaded module: every frame of a five-minute
// recording (25 pictures a second, a key frame every 50, textured pictures,
// PCM sound) by ZIDERO_FEReadFrame, against libavformat's av_read_frame over
// the same pictures as a raw Annex B file; and 50 random seeks with the
// key-frame table warm (the file read once) against a fresh reader. And a
// check and an open of a twenty-second recording in a 4 GiB file whose tail is
// a hole, as a recorder preallocates it, in a 4 GiB file whose hole ends in
// one byte that is not zero, and in a file followed by 1 GiB of old random
// bytes, against the same recording in a 1 MiB file: the tail must cost
// little whatever it holds.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_home.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/folders.h"
#include "media_source/zidero.h"
#include "tests/fixtures/h264_recordings/h264_record_builder.h"
#include "tests/fixtures/media_streams/numbered_h264.h"

namespace {

constexpr int kPictures = 5 * 60 * 25;
constexpr int kDistinct = 500;
constexpr int kSeeks = 50;

constexpr uint64_t kBaselineBytes = uint64_t{1} << 20;
constexpr uint64_t kPreallocatedBytes = uint64_t{4} << 30;
constexpr uint64_t kOldDataBytes = uint64_t{1} << 30;

struct Module {
    core::DynamicLibrary library;
    int (*check)(const char*, const ZIDERO_KEY*, int, int, ZIDERO_TERMINAL_INFO*, ZIDERO_IO_NAME*) = nullptr;
    int (*match)(const char*, void*, ZIDERO_GROUP_CALLBACK) = nullptr;
    int (*open)(const char*, int, const ZIDERO_KEY*, int, int, void**) = nullptr;
    int (*read)(void*, ZIDERO_FRAME*, ZIDERO_FRAME*) = nullptr;
    uint64_t (*seek)(void*, uint64_t) = nullptr;
    int (*close)(void*) = nullptr;
};

Module g_module;
std::string g_recording;
std::string g_annexB;
std::string g_baseline;      // twenty seconds of pictures in 1 MiB
std::string g_preallocated;  // the same in 4 GiB, the rest a hole
std::string g_holeAndByte;   // the same in 4 GiB, a hole ending in one byte
std::string g_oldData;       // the same, then 1 GiB of random bytes

bool Load() {
    g_module.library = core::DynamicLibrary::Open(core::ProgramFolder() + "avsrc_h264.so");
    g_module.check = reinterpret_cast<decltype(g_module.check)>(g_module.library.Symbol("ZIDERO_CheckFile"));
    g_module.match = reinterpret_cast<decltype(g_module.match)>(g_module.library.Symbol("ZIDERO_SearchMatchFile"));
    g_module.open = reinterpret_cast<decltype(g_module.open)>(g_module.library.Symbol("ZIDERO_FEOpenFile"));
    g_module.read = reinterpret_cast<decltype(g_module.read)>(g_module.library.Symbol("ZIDERO_FEReadFrame"));
    g_module.seek =
        reinterpret_cast<decltype(g_module.seek)>(g_module.library.Symbol("ZIDERO_FESeekIFrameAndGetPts"));
    g_module.close = reinterpret_cast<decltype(g_module.close)>(g_module.library.Symbol("ZIDERO_FECloseFile"));
    return g_module.check && g_module.match && g_module.open && g_module.read && g_module.seek && g_module.close;
}

void* OpenRecording(benchmark::State& state) {
    void* handle = nullptr;
    if (g_module.open(g_recording.c_str(), 0, nullptr, 0, 0, &handle) != 0) state.SkipWithError("does not open");
    return handle;
}

void ModuleReadFrame(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) {
        void* handle = OpenRecording(state);
        if (!handle) return;
        ZIDERO_FRAME frame{}, info{};
        while (g_module.read(handle, &frame, &info) == 0) {
            benchmark::DoNotOptimize(frame.data[0]);
            if (frame.type != ZIDERO_FRAME_AUDIO) ++frames;
        }
        g_module.close(handle);
    }
    state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(ModuleReadFrame)->Unit(benchmark::kMillisecond);

// The baseline: libavformat's raw H.264 demuxer over the same pictures.
void LibavformatReadFrame(benchmark::State& state) {
    int64_t frames = 0;
    const AVInputFormat* raw = av_find_input_format("h264");
    for (auto _ : state) {
        AVFormatContext* context = nullptr;
        if (avformat_open_input(&context, g_annexB.c_str(), raw, nullptr) != 0) {
            state.SkipWithError("libavformat does not open the stream");
            return;
        }
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(context, packet) == 0) {
            benchmark::DoNotOptimize(packet->data[0]);
            ++frames;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&context);
    }
    state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(LibavformatReadFrame)->Unit(benchmark::kMillisecond);

// 50 random seeks; warm: on a reader that has read the file once.
void RandomSeeks(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    std::mt19937_64 random(50);
    const uint64_t length = static_cast<uint64_t>(kPictures - 1) * h264fixtures::kFrameUs;
    void* handle = OpenRecording(state);
    if (!handle) return;
    ZIDERO_FRAME frame{}, info{};
    if (warm)
        while (g_module.read(handle, &frame, &info) == 0) {
        }
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            g_module.close(handle);
            handle = OpenRecording(state);
            state.ResumeTiming();
        }
        for (int i = 0; i < kSeeks; ++i)
            benchmark::DoNotOptimize(g_module.seek(handle, h264fixtures::kBaseUs + random() % length));
    }
    g_module.close(handle);
    state.SetLabel(warm ? "warm table" : "cold table");
}
BENCHMARK(RandomSeeks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

const std::string& TailFile(const benchmark::State& state) {
    switch (state.range(0)) {
        case 1: return g_preallocated;
        case 2: return g_holeAndByte;
        case 3: return g_oldData;
        default: return g_baseline;
    }
}

const char* TailLabel(const benchmark::State& state) {
    switch (state.range(0)) {
        case 1: return "4 GiB, a hole after the recording";
        case 2: return "4 GiB, a hole ending in one byte";
        case 3: return "1 GiB of random bytes after the recording";
        default: return "1 MiB baseline";
    }
}

// What a file check asks of the module: the file itself, then the group it
// belongs to (which opens it again).
void CheckFile(benchmark::State& state) {
    const std::string& path = TailFile(state);
    for (auto _ : state) {
        ZIDERO_TERMINAL_INFO terminal{};
        ZIDERO_IO_NAME names{};
        int groups = 0;
        if (g_module.check(path.c_str(), nullptr, 0, 0, &terminal, &names) != 0 ||
            g_module.match(path.c_str(), &groups, [](const ZIDERO_FILE_GROUP*, void* user) {
                ++*static_cast<int*>(user);
            }) != 0 || groups != 1) {
            state.SkipWithError("the check fails");
            return;
        }
    }
    state.SetLabel(TailLabel(state));
}
BENCHMARK(CheckFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void OpenFile(benchmark::State& state) {
    const std::string& path = TailFile(state);
    for (auto _ : state) {
        void* handle = nullptr;
        if (g_module.open(path.c_str(), 0, nullptr, 0, 0, &handle) != 0) {
            state.SkipWithError("does not open");
            return;
        }
        g_module.close(handle);
    }
    state.SetLabel(TailLabel(state));
}
BENCHMARK(OpenFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Twenty seconds of pictures, grown to `size` with a hole.
std::string WritePreallocated(const std::string& folder, const std::string& clock, uint64_t size) {
    h264fixtures::H264Plan plan;
    plan.pictures = 20 * 25;
    plan.gop = 50;
    const std::string path = folder + "/" + h264fixtures::H264Name('1', clock);
    const h264fixtures::H264Record record = h264fixtures::WriteH264Record(path, plan);
    if (record.bytes.size() > size || truncate(path.c_str(), static_cast<off_t>(size)) != 0) return {};
    return path;
}

// The twenty seconds followed by `bytes` of random bytes, as a reused file
// holds old data past what was written last.
std::string WriteWithOldData(const std::string& folder, const std::string& clock, uint64_t bytes) {
    h264fixtures::H264Plan plan;
    plan.pictures = 20 * 25;
    plan.gop = 50;
    const std::string path = folder + "/" + h264fixtures::H264Name('1', clock);
    h264fixtures::WriteH264Record(path, plan);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    std::mt19937_64 random(65);
    std::vector<uint64_t> block(1 << 17);
    for (uint64_t written = 0; written < bytes; written += block.size() * sizeof(uint64_t)) {
        for (uint64_t& word : block) word = random();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
    return out ? path : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::BenchHome home("h264-bench", {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"});
    if (!Load()) return 1;
    h264fixtures::H264Plan plan;
    plan.pictures = kPictures;
    plan.gop = 50;
    plan.distinctPictures = kDistinct;
    plan.textured = true;
    g_recording = home.Root() + "/" + h264fixtures::H264Name('1', "101500");
    h264fixtures::WriteH264Record(g_recording, plan);
    mediastreams::H264Options options;
    options.gop = plan.gop;
    options.textured = true;
    const auto& pictures = mediastreams::NumberedH264Pictures(kDistinct, options);
    g_annexB = home.Root() + "/same_pictures.h264";
    std::ofstream raw(g_annexB, std::ios::binary);
    for (int i = 0; i < kPictures; ++i) {
        const auto& bytes = pictures[static_cast<size_t>(i % kDistinct)].bytes;
        raw.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    raw.close();
    // Each in a folder of its own: a check groups the files of a folder.
    for (const char* folder : {"/baseline", "/preallocated", "/hole_and_byte", "/old_data"})
        if (mkdir((home.Root() + folder).c_str(), 0700) != 0) return 1;
    g_baseline = WritePreallocated(home.Root() + "/baseline", "111500", kBaselineBytes);
    g_preallocated = WritePreallocated(home.Root() + "/preallocated", "111500", kPreallocatedBytes);
    g_holeAndByte = WritePreallocated(home.Root() + "/hole_and_byte", "111500", kPreallocatedBytes);
    {
        std::ofstream last(g_holeAndByte, std::ios::binary | std::ios::in | std::ios::out);
        last.seekp(static_cast<std::streamoff>(kPreallocatedBytes - 1));
        last.put('\x5a');
    }
    g_oldData = WriteWithOldData(home.Root() + "/old_data", "111500", kOldDataBytes);
    if (g_baseline.empty() || g_preallocated.empty() || g_holeAndByte.empty() || g_oldData.empty()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
