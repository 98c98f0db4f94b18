// Every frame of a five-minute virtual file of a recorder disk through
// avsrc_disk's ZIDERO_FEReadFrame (the module loaded by absolute path from
// the program folder), against the baseline plain chain walk of its data
// file: pread of each 32-byte chunk header and its payload along the next
// offsets into one buffer. The file: 25 fps, key frames of about 30 KB every
// 50 pictures and others of about 4 KB, audio every 40 ms, information every
// second. Goal: at least 0.7x the walk's frames per second.
// And ZIDERO_SearchFile over the 100,000-record disk set of the index
// benchmark, against the baseline VideoIndexManagerGetFileInfo over its whole
// range. Goal: within 10x of the baseline.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "bench/support/disk_index_set.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/folders.h"
#include "media_source/zidero_exports.h"
#include "plugins/disk/disk_names.h"
#include "tests/fixtures/disk_recordings/recorder_disk_builder.h"

namespace {

// Compares the disk module's exported calls with more direct routes to the same data: reading
// frames against a walk along the data file's chunk chain, and searching against a query to the
// index library. The pairs use different disks: DiskSet builds a recording with one data file for
// the reads, and IndexSetFolder supplies the index set for the searches. Both module benchmarks
// take their function pointers from one DiskModule, loaded on first use. main prepares both sets
// before the benchmarks run.
constexpr uint32_t kStart = 1'650'000'000;
constexpr uint32_t kSeconds = 300;

// Built once and kept in the temporary folder between runs; with '/'.
const std::string& DiskSet() {
    static const std::string root = [] {
        const std::string path = (std::filesystem::temp_directory_path() / "corvane-disk-plugin-bench-1/").string();
        const std::string folder = path + testsupport::TarvikFolderName(0);
        // An existing reclog.bin means the set is reused as it is. After a change to the data
        // built below, the folder name must change too, or the old recording is measured.
        if (!std::filesystem::exists(folder + "/reclog.bin")) {
            testsupport::DataFileBuilder data;
            data.width = 704;
            data.height = 576;
            data.audioFormatTag = 0x45;
            data.audioBitRate = 32000;
            const uint64_t startUs = uint64_t{kStart} * 1'000'000;
            data.FillerVideo(startUs, 25 * kSeconds, 25, 50, 30'000, 4'000);
            // Audio is placed 5 ms after each multiple of 40 ms, and information below 9 ms after
            // each full second. Audio 25 is thus at 1.005 s and information 1 at 1.009 s, so the
            // two never share a time.
            for (uint32_t i = 0; i < 25 * kSeconds; ++i)
                data.Audio(startUs + uint64_t(i) * 40'000 + 5'000, std::vector<uint8_t>(320, 0x33));
            for (uint32_t s = 0; s < kSeconds; ++s)
                data.Information(startUs + uint64_t(s) * 1'000'000 + 9'000, std::vector<uint8_t>(120, 0x44));
            // The chunks were added kind by kind, and sorting interleaves them by time as in a
            // recording. A stable sort leaves chunks of equal time in the order they were added.
            std::stable_sort(data.chunks.begin(), data.chunks.end(),
                             [](const auto& a, const auto& b) { return a.timeUs < b.timeUs; });
            testsupport::RecorderDiskBuilder disk;
            disk.File(0, kStart, kStart + kSeconds).data = std::move(data);
            disk.WriteTo(folder);
        }
        return path;
    }();
    return root;
}

// Copying the bytes works at any alignment, where reading through a cast pointer would need an
// aligned address. The value is taken in the machine's own byte order.
uint32_t Word(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// Returns the number of chunks read. The first chunk's offset is at byte 52 of the file header; in
// a chunk header, the next offset is at byte 8 and the payload length at byte 16. For a chunk at
// 1000 the payload is read from 1032. The buffer must hold kDiskvalePayloadMax bytes.
size_t PlainWalk(std::vector<uint8_t>& buffer) {
    const std::string path = DiskSet() + testsupport::TarvikFolderName(0) + "/" + testsupport::DataFileName(0);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t size = lseek(fd, 0, SEEK_END);
    uint8_t header[72];
    size_t chunks = 0;
    if (pread(fd, header, sizeof header, 0) == sizeof header) {
        uint64_t at = Word(header + 52);
        // A chunk is visited only if its whole 32-byte header lies within the file.
        while (at + 32 <= uint64_t(size)) {
            uint8_t chunk[32];
            if (pread(fd, chunk, 32, off_t(at)) != 32) break;
            // The length comes from the file, so it is capped to what the buffer holds.
            const uint32_t length = std::min<uint32_t>(Word(chunk + 16), kDiskvalePayloadMax);
            if (pread(fd, buffer.data(), length, off_t(at + 32)) < 0) break;
            ++chunks;
            const uint32_t next = Word(chunk + 8);
            // Offsets must grow along the chain. A next offset of zero, or one pointing back or to
            // the same chunk, ends the walk, which therefore cannot loop.
            if (next <= at) break;
            at = next;
        }
    }
    close(fd);
    return chunks;
}

// Looks up the exports by name and casts each to the type of its member. The compiler cannot check
// these casts, so the signatures below must match those of the module.
struct DiskModule {
    DiskModule() : library(core::DynamicLibrary::Open(core::ProgramFolder() + "avsrc_disk.so")) {
        open = reinterpret_cast<decltype(open)>(library.Symbol("ZIDERO_FEOpenFile"));
        close = reinterpret_cast<decltype(close)>(library.Symbol("ZIDERO_FECloseFile"));
        read = reinterpret_cast<decltype(read)>(library.Symbol("ZIDERO_FEReadFrame"));
        checkFolder = reinterpret_cast<decltype(checkFolder)>(library.Symbol("ZIDERO_CheckFolder"));
        searchFile = reinterpret_cast<decltype(searchFile)>(library.Symbol("ZIDERO_SearchFile"));
    }
    // Declared first so that it is initialised before the constructor body asks it for symbols.
    // The pointers are usable only while the module stays loaded, so it is kept beside them.
    core::DynamicLibrary library;
    int (*open)(const char*, int, const ZIDERO_KEY*, int, int, void**) = nullptr;
    int (*close)(void*) = nullptr;
    int (*read)(void*, ZIDERO_FRAME*, ZIDERO_FRAME*) = nullptr;
    int (*checkFolder)(const char*, const ZIDERO_KEY*, int, int, ZIDERO_TERMINAL_INFO*, ZIDERO_IO_NAME*) = nullptr;
    int (*searchFile)(const char*, void*, ZIDERO_GROUP_CALLBACK) = nullptr;
};

DiskModule& Module() {
    static DiskModule module;
    return module;
}

void BM_PlainWalk(benchmark::State& state) {
    std::vector<uint8_t> buffer(kDiskvalePayloadMax);
    size_t frames = 0;
    for (auto _ : state) frames += PlainWalk(buffer);
    // The total over all iterations, which kIsRate divides by the measured time.
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

void BM_ModuleReadFrame(benchmark::State& state) {
    DiskModule& module = Module();
    if (module.read == nullptr) {
        state.SkipWithError("avsrc_disk.so did not load");
        return;
    }
    const std::string name = *BuildDiskName(DiskSet(), kStart, 0, false, kDiskRecordType);
    size_t frames = 0;
    for (auto _ : state) {
        // Opening afresh in each iteration starts the reading from the beginning again. Opening
        // and closing are timed along with the frames.
        void* handle = nullptr;
        if (module.open(name.c_str(), 0, nullptr, 0, 0, &handle) != 0) {
            state.SkipWithError("the virtual file did not open");
            return;
        }
        ZIDERO_FRAME frame{};
        while (module.read(handle, &frame, nullptr) == 0) ++frames;
        module.close(handle);
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ModuleReadFrame)->Unit(benchmark::kMillisecond);

const std::string& IndexSetFolder() {
    static const std::string folder = diskindexset::DiskSet(diskindexset::Order::Time) + "/";
    return folder;
}

void BM_BaselineGetFileInfo(benchmark::State& state) {
    // The index is loaded before the loop and freed after it, so only the query is timed.
    const unsigned long manager = VideoIndexManagerInitial(nullptr, diskindexset::kDisks, IndexSetFolder().c_str());
    size_t files = 0;
    for (auto _ : state) {
        CMyList<_file_info_st> lists[diskindexset::kChannels];
        // The range runs from 1 to the largest 32-bit time, so that it spans the whole set.
        files += VideoIndexManagerGetFileInfo(manager, 0xFFFF, 1, 0xFFFFFFFF, lists, diskindexset::kChannels);
    }
    VideoIndexManagerDestory(manager);
    state.counters["files"] = double(files) / double(state.iterations());
}
BENCHMARK(BM_BaselineGetFileInfo)->Unit(benchmark::kMillisecond);

void BM_ModuleSearchFile(benchmark::State& state) {
    DiskModule& module = Module();
    // If the module did not load, checkFolder is null as well, and testing searchFile first keeps
    // it from being called. The folder check runs once, outside the timing.
    if (module.searchFile == nullptr ||
        module.checkFolder(IndexSetFolder().c_str(), nullptr, 0, 0, nullptr, nullptr) != 0) {
        state.SkipWithError("the disk set was not taken");
        return;
    }
    // The callback captures nothing, so it can be passed as a plain function pointer. It reaches
    // this counter through the user pointer and adds one per call.
    size_t groups = 0;
    for (auto _ : state)
        module.searchFile(IndexSetFolder().c_str(), &groups,
                          [](const ZIDERO_FILE_GROUP*, void* user) { ++*static_cast<size_t*>(user); });
    state.counters["groups"] = double(groups) / double(state.iterations());
}
BENCHMARK(BM_ModuleSearchFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    DiskSet();  // built before anything is timed
    IndexSetFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
