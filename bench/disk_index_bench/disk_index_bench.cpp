// The disk index through libDiskvale.so on a recorder disk set of 100,000
// index records (four disks of 25,000 entries, 16 channels, 10-minute files
// with section rows and a few events), against the baseline: a plain scan of
// the same entry tables in memory, every entry decoded with ByteReader.
// Loads are reported for entries in time order, in ring order (a recorder
// that has wrapped) and shuffled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "bench/support/disk_index_set.h"
#include "platform/core/byte_reader.h"
#include "tests/fixtures/disk_recordings/recorder_disk_builder.h"

namespace {

using namespace diskindexset;

// Measures a one-hour file query, a date query and a full load of the disk index, with a plain
// scan of in-memory entry tables beside each query. Both index queries share one manager, loaded
// on first use and kept until the program ends, while both scans share EntryTables. Each benchmark
// touches its shared data before its loop, so loading stays out of the query times. HourStart
// gives the two file queries the same sequence of hours, which makes their file counters
// comparable. The load benchmark instead creates and destroys a manager in every iteration.
unsigned long LoadedManager() {
    static const unsigned long handle = VideoIndexManagerInitial(nullptr, kDisks, DiskSet(Order::Time).c_str());
    return handle;
}

// The four entry tables in memory, for the baseline.
const std::vector<std::vector<uint8_t>>& EntryTables() {
    // The lambda runs once, on the first call. Later calls return the same tables without reading
    // the disk.
    static const std::vector<std::vector<uint8_t>> tables = [] {
        std::vector<std::vector<uint8_t>> read;
        const std::string root = DiskSet(Order::Time);
        for (unsigned disk = 0; disk < kDisks; ++disk) {
            std::ifstream file(root + "/" + testsupport::TarvikFolderName(disk) + "/reclog.bin",
                               std::ios::binary);
            read.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return read;
    }();
    return tables;
}

struct ScannedEntry {
    uint32_t flags, channel, start, end;
};

// Calls visit for each used entry, disk by disk. The entry count is read at byte 12 of a table and
// the offset of the first entry at byte 16. Entries are 56 bytes apart, so entry 2 starts 112
// bytes after the first.
template <class Visit>
void ScanEntries(Visit visit) {
    for (const std::vector<uint8_t>& bytes : EntryTables()) {
        core::ByteReader head(bytes.data(), bytes.size());
        uint32_t count = 0, offset = 0;
        head.Seek(12);
        head.ReadU32(count);
        head.ReadU32(offset);
        core::ByteReader reader(bytes.data(), bytes.size());
        for (uint32_t i = 0; i < count; ++i) {
            ScannedEntry entry{};
            uint32_t value = 0;
            // The index is widened before the multiplication. The second word is read into value
            // only to step over it. A failed seek or read ends this table, and the scan goes on
            // with the next one.
            if (!reader.Seek(offset + size_t{i} * 56) || !reader.ReadU32(entry.flags) ||
                !reader.ReadU32(value) || !reader.ReadU32(entry.channel) ||
                !reader.ReadU32(entry.start) || !reader.ReadU32(entry.end))
                break;
            // An entry whose low 16 flag bits are all zero is skipped, even if higher bits are
            // set.
            if ((entry.flags & 0xFFFF) != 0) visit(entry);
        }
    }
}

// The remainder keeps the hour inside the set however many iterations run. Iteration 0 asks for
// the first hour, iteration 1 for hour 7919 modulo the number of hours.
uint32_t HourStart(int64_t iteration) {
    return kFirstStart + static_cast<uint32_t>(iteration * 7919 % (kSetSeconds / 3600)) * 3600;
}

void BM_FileQueryOneHour(benchmark::State& state) {
    const unsigned long handle = LoadedManager();
    int64_t iteration = 0;
    int64_t found = 0;
    for (auto _ : state) {
        // New lists in every iteration keep results from piling up. Making and freeing them is
        // part of the measured time.
        CMyList<_file_info_st> lists[kChannels];
        const uint32_t start = HourStart(iteration++);
        found += VideoIndexManagerGetFileInfo(handle, 0xFFFF, start, start + 3600, lists, kChannels);
    }
    state.counters["files"] = benchmark::Counter(static_cast<double>(found) / iteration);
}
BENCHMARK(BM_FileQueryOneHour);

void BM_FileQueryOneHourPlainScan(benchmark::State& state) {
    EntryTables();
    int64_t iteration = 0;
    int64_t found = 0;
    for (auto _ : state) {
        const uint32_t start = HourStart(iteration++);
        std::vector<ScannedEntry> kept;
        ScanEntries([&](const ScannedEntry& entry) {
            // Keeps files that overlap the hour. One that starts five minutes before it and ends
            // five minutes into it counts; one that ends exactly at its start, or begins exactly
            // at its end, does not.
            if (entry.start < start + 3600 && entry.end > start) kept.push_back(entry);
        });
        found += static_cast<int64_t>(kept.size());
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["files"] = benchmark::Counter(static_cast<double>(found) / iteration);
}
BENCHMARK(BM_FileQueryOneHourPlainScan);

void BM_DateQuery(benchmark::State& state) {
    const unsigned long handle = LoadedManager();
    for (auto _ : state) {
        CMyList<_tarvik_date> days;
        VideoIndexManagerGetDateInfo(handle, days);
        benchmark::DoNotOptimize(days.GetCount());
    }
}
BENCHMARK(BM_DateQuery);

void BM_DateQueryPlainScan(benchmark::State& state) {
    EntryTables();
    for (auto _ : state) {
        std::set<int64_t> days;
        ScanEntries([&](const ScannedEntry& entry) {
            const time_t start = entry.start;
            tm fields{};
            localtime_r(&start, &fields);
            // Cutting the time back to local midnight gives all entries of one day the same value,
            // so the set holds each day once.
            fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
            // Midnight may fall on the other side of a clock change from the entry's start, so
            // mktime is left to work out daylight saving itself.
            fields.tm_isdst = -1;
            days.insert(mktime(&fields));
        });
        benchmark::DoNotOptimize(days.size());
    }
}
BENCHMARK(BM_DateQueryPlainScan);

void BM_LoadFourDisks(benchmark::State& state) {
    const Order order = static_cast<Order>(state.range(0));
    // Fetched before the loop, so building the set is not counted as loading.
    const std::string root = DiskSet(order);
    state.SetLabel(OrderName(order));
    for (auto _ : state) {
        const unsigned long handle = VideoIndexManagerInitial(nullptr, kDisks, root.c_str());
        VideoIndexManagerDestory(handle);
    }
}
BENCHMARK(BM_LoadFourDisks)
    ->Arg(static_cast<int>(Order::Time))
    ->Arg(static_cast<int>(Order::Ring))
    ->Arg(static_cast<int>(Order::Shuffled))
    ->Unit(benchmark::kMillisecond);

}  // namespace
