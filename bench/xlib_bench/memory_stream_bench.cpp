// Appending to the memory stream against the baseline of appending to a
// std::vector<uint8_t>, in 4 KiB writes and in single bytes, up to 4 MiB and
// 64 MiB: the stream should stay within twice the baseline for 4 KiB writes
// and grow linearly (64 MiB about 16 times 4 MiB).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "foundation/xlib/x_memory_stream.h"

namespace {

// Both totals are multiples of this, 1,024 writes for 4 MiB and 16,384 for 64 MiB. A total that is
// not would be overshot by the last write, and the reported byte rate would be too low.
constexpr size_t kChunk = 4096;

void StreamIn4KiBWrites(benchmark::State& state) {
    const size_t total = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> chunk(kChunk, 0x5A);
    for (auto _ : state) {
        // A new stream for each pass, so growing from the start and freeing the memory are both
        // measured.
        xMemoryStream stream(0, 4096);
        for (size_t done = 0; done < total; done += kChunk) {
            stream.Write(chunk.data(), kChunk, nullptr);
        }
        benchmark::DoNotOptimize(stream.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

void VectorIn4KiBWrites(benchmark::State& state) {
    const size_t total = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> chunk(kChunk, 0x5A);
    for (auto _ : state) {
        // No reserve: the vector has to reallocate as it grows, which is the cost the stream is
        // compared with.
        std::vector<uint8_t> bytes;
        for (size_t done = 0; done < total; done += kChunk) {
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

void StreamInSingleBytes(benchmark::State& state) {
    const size_t total = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        xMemoryStream stream(0, 4096);
        // Each byte is the low eight bits of its index, so the values wrap to 0 after 255. At 4
        // MiB this makes 4,194,304 calls a pass, so the cost per call dominates over the copying.
        for (size_t done = 0; done < total; ++done) stream.WriteUInt8(static_cast<uint8_t>(done));
        benchmark::DoNotOptimize(stream.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

void VectorInSingleBytes(benchmark::State& state) {
    const size_t total = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        for (size_t done = 0; done < total; ++done) bytes.push_back(static_cast<uint8_t>(done));
        // Handing out the pointer keeps the compiler from removing a vector that is never read.
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

}  // namespace

// 4 << 20 is 4,194,304 bytes and 64 << 20 is 67,108,864, a ratio of 16 to read the growth from.
// Every benchmark takes the same two sizes so that stream and baseline pair up.
BENCHMARK(StreamIn4KiBWrites)->Arg(4 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorIn4KiBWrites)->Arg(4 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamInSingleBytes)->Arg(4 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorInSingleBytes)->Arg(4 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
