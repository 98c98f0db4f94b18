// UTF-8 to wide decoding through the codec, against a plain iconv loop that
// does the same work (BM_IconvUtf8).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "platform/core/codec.h"

namespace {

// About 64 KiB of device-like text: ASCII fields mixed with Chinese names.
const std::string& SampleUtf8() {
    // The lambda runs on the first call and its result stays for the life of the program. The
    // benchmarks fetch the text before their loops, so building it isn't timed.
    static const std::string text = [] {
        std::string sample;
        // Whole records are appended until the size is reached, so the text can't end inside a
        // character. A record is 45 bytes and 37 characters, so 1457 of them make 65,565 bytes.
        while (sample.size() < 64 * 1024) {
            sample +=
                "CH01 2016-01-31 12:00:00 \xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95 60km/h ";
        }
        return sample;
    }();
    return text;
}

void BM_IconvUtf8(benchmark::State& state) {
    const std::string& bytes = SampleUtf8();
    // One wchar_t per input byte is enough room, since UTF-8 never decodes to more wide units than
    // it has bytes.
    std::vector<wchar_t> wide(bytes.size());
    const iconv_t descriptor = iconv_open("WCHAR_T", "UTF-8");
    for (auto _ : state) {
        // The call with null pointers returns the descriptor to its initial state, so one pass
        // can't affect the next.
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
        // iconv moves both pointers and counts down both lengths, so all four are set anew on
        // every pass; otherwise the second pass would find no input left.
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        char* out = reinterpret_cast<char*>(wide.data());
        size_t outLeft = wide.size() * sizeof(wchar_t);
        iconv(descriptor, &in, &inLeft, &out, &outLeft);
        benchmark::DoNotOptimize(wide.data());
        benchmark::ClobberMemory();
    }
    iconv_close(descriptor);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_IconvUtf8);

void BM_MultiByteToWideCharUtf8(benchmark::State& state) {
    const std::string& bytes = SampleUtf8();
    std::vector<wchar_t> wide(bytes.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(),
                                                     static_cast<int>(bytes.size()), wide.data(),
                                                     static_cast<int>(wide.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MultiByteToWideCharUtf8);

void BM_DecodeTextUtf8(benchmark::State& state) {
    const std::string& bytes = SampleUtf8();
    for (auto _ : state) {
        // No output buffer is handed in, unlike in the two benchmarks above, so whatever
        // DecodeText does to hold its result counts in the figure.
        benchmark::DoNotOptimize(core::DecodeText(CP_UTF8, bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeTextUtf8);

}  // namespace
