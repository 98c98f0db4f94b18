// Reading recorder data files through libDiskvale.so's MultiChn calls on a
// disk set of four channels of five minutes each (one data file a minute,
// 25 fps, key frames of about 30 KB every 50 pictures and others of about
// 4 KB, audio every 40 ms, information every second), against baselines:
// - a plain chain walk: pread of each 32-byte chunk header and its payload
//   along the next offsets into one buffer, the files one after another;
// - seeking: the key index bisected after one read of header and index,
//   then one chunk-header read.
// Goals: one channel at least 0.8x the walk's frames per second, four
// merged at least 0.7x the four walks, 100 seeks within 2x of the baseline.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "tests/fixtures/disk_recordings/recorder_disk_builder.h"

namespace {

constexpr unsigned kChannels = 4;
constexpr unsigned kMinutes = 5;
constexpr uint32_t kStart = 1'650'000'000;
constexpr uint32_t kEnd = kStart + kMinutes * 60;

testsupport::DataFileBuilder MinuteFile(unsigned channel, unsigned minute) {
    testsupport::DataFileBuilder data;
    data.width = 704;
    data.height = 576;
    data.audioFormatTag = 0x45;
    data.audioBitRate = 32000;
    const uint64_t startUs = (uint64_t{kStart} + minute * 60) * 1'000'000 + channel * 7'000;
    data.FillerVideo(startUs, 25 * 60, 25, 50, 30'000, 4'000);
    for (int i = 0; i < 25 * 60; ++i)
        data.Audio(startUs + uint64_t(i) * 40'000 + 5'000, std::vector<uint8_t>(320, 0x33));
    for (int s = 0; s < 60; ++s)
        data.Information(startUs + uint64_t(s) * 1'000'000 + 9'000, std::vector<uint8_t>(120, 0x44));
    std::stable_sort(data.chunks.begin(), data.chunks.end(),
                     [](const auto& a, const auto& b) { return a.timeUs < b.timeUs; });
    return data;
}

// Built once and kept in the temporary folder between runs.
const std::string& DiskSet() {
    static const std::string root = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / "corvane-disk-read-bench-1").string();
        const std::string folder = path + "/" + testsupport::TarvikFolderName(0);
        if (!std::filesystem::exists(folder + "/reclog.bin")) {
            testsupport::RecorderDiskBuilder disk;
            for (unsigned m = 0; m < kMinutes; ++m)
                for (unsigned c = 0; c < kChannels; ++c)
                    disk.File(c, kStart + m * 60, kStart + (m + 1) * 60).data = MinuteFile(c, m);
            disk.WriteTo(folder);
        }
        return path;
    }();
    return root;
}

std::string DataPath(unsigned channel, unsigned minute) {
    return DiskSet() + "/" + testsupport::TarvikFolderName(0) + "/" +
           testsupport::DataFileName(minute * kChannels + channel);
}

uint32_t Word(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// The baseline walk of one channel's files; the number of chunks read.
size_t PlainWalk(unsigned channel, std::vector<uint8_t>& buffer) {
    size_t chunks = 0;
    for (unsigned m = 0; m < kMinutes; ++m) {
        const int fd = open(DataPath(channel, m).c_str(), O_RDONLY | O_CLOEXEC);
        const off_t size = lseek(fd, 0, SEEK_END);
        uint8_t header[72];
        pread(fd, header, sizeof header, 0);
        uint64_t at = Word(header + 52);
        while (at + 32 <= uint64_t(size)) {
            uint8_t chunk[32];
            if (pread(fd, chunk, 32, off_t(at)) != 32) break;
            const uint32_t length = std::min<uint32_t>(Word(chunk + 16), kDiskvalePayloadMax);
            pread(fd, buffer.data(), length, off_t(at + 32));
            ++chunks;
            const uint32_t next = Word(chunk + 8);
            if (next <= at) break;
            at = next;
        }
        close(fd);
    }
    return chunks;
}

struct Reader {
    Reader() {
        _PartitionLogInfo_st partition{{0, 0}, 0};
        manager = VideoIndexManagerInitial(&partition, 1, DiskSet().c_str());
        reader = MultiChnReadInital(kChannels, manager);
    }
    ~Reader() {
        MultiChnQuit(reader);
        VideoIndexManagerDestory(manager);
    }
    void Start(unsigned channels) {
        CMyList<unsigned long> list;
        for (unsigned long c = 0; c < channels; ++c) list.AddTail(c);
        unsigned long long mask = 0;
        MultiChnStartRead(reader, kStart, kEnd, list, mask, DiskSet().c_str());
    }
    unsigned long manager = 0;
    unsigned long reader = 0;
};

size_t ReadAll(Reader& reader, std::vector<uint8_t>& buffer) {
    _frame_info_av frame{};
    frame.payload = buffer.data();
    size_t frames = 0;
    while (MultiChnGetNextFrame(reader.reader, frame, true) == 0) ++frames;
    return frames;
}

void BM_PlainWalks(benchmark::State& state) {
    std::vector<uint8_t> buffer(kDiskvalePayloadMax);
    size_t frames = 0;
    for (auto _ : state)
        for (unsigned c = 0; c < unsigned(state.range(0)); ++c) frames += PlainWalk(c, buffer);
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainWalks)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_MultiChnRead(benchmark::State& state) {
    std::vector<uint8_t> buffer(kDiskvalePayloadMax);
    Reader reader;
    size_t frames = 0;
    for (auto _ : state) {
        reader.Start(unsigned(state.range(0)));
        frames += ReadAll(reader, buffer);
        MultiChnStopRead(reader.reader);
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MultiChnRead)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

std::vector<uint32_t> SeekTimes() {
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> pick(kStart, kEnd - 1);
    std::vector<uint32_t> times(100);
    for (uint32_t& t : times) t = pick(random);
    return times;
}

void BM_BaselineSeeks(benchmark::State& state) {
    const std::vector<uint32_t> times = SeekTimes();
    for (auto _ : state) {
        for (uint32_t t : times) {
            const int fd = open(DataPath(0, (t - kStart) / 60).c_str(), O_RDONLY | O_CLOEXEC);
            uint8_t header[72];
            pread(fd, header, sizeof header, 0);
            std::vector<uint8_t> index(size_t{Word(header + 20)} * 24);
            pread(fd, index.data(), index.size(), Word(header + 48));
            const uint64_t us = uint64_t{t} * 1'000'000;
            size_t low = 0, high = index.size() / 24;
            while (high - low > 1) {
                const size_t mid = (low + high) / 2;
                uint64_t at;
                std::memcpy(&at, index.data() + mid * 24 + 16, 8);
                (at <= us ? low : high) = mid;
            }
            uint8_t chunk[32];
            pread(fd, chunk, 32, Word(index.data() + low * 24 + 8));
            benchmark::DoNotOptimize(chunk);
            close(fd);
        }
    }
}
BENCHMARK(BM_BaselineSeeks)->Unit(benchmark::kMillisecond);

void BM_MultiChnSetCurTime(benchmark::State& state) {
    const std::vector<uint32_t> times = SeekTimes();
    Reader reader;
    reader.Start(1);
    for (auto _ : state) {
        for (uint32_t t : times) {
            unsigned long long mask = 0;
            benchmark::DoNotOptimize(MultiChnSetCurTime(reader.reader, true, t, mask));
        }
    }
}
BENCHMARK(BM_MultiChnSetCurTime)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    DiskSet();  // built before anything is timed
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
