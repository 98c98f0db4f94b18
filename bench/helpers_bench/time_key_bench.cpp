// Sorting recording times by SystemTimeKey, against the same sort keyed by
// the C library's timegm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <vector>

#include "foundation/helpers/time_helpers.h"
#include "platform/core/clock.h"

namespace {

constexpr size_t kTimes = 10'000;

std::vector<SYSTEMTIME> RandomTimes() {
    // The fixed seed gives both benchmarks the same times in the same order, on every run.
    std::mt19937 random(20160623);
    // Days stop at 28, so any drawn month and day form a real date.
    std::uniform_int_distribution<int> year(1990, 2037), month(1, 12), day(1, 28), hour(0, 23), minute(0, 59),
        millisecond(0, 999);
    std::vector<SYSTEMTIME> times(kTimes);
    for (SYSTEMTIME& t : times) {
        t.wYear = static_cast<WORD>(year(random));
        t.wMonth = static_cast<WORD>(month(random));
        t.wDay = static_cast<WORD>(day(random));
        t.wHour = static_cast<WORD>(hour(random));
        t.wMinute = static_cast<WORD>(minute(random));
        t.wSecond = static_cast<WORD>(minute(random));
        t.wMilliseconds = static_cast<WORD>(millisecond(random));
    }
    return times;
}

// A time_t holds whole seconds, so times that differ by milliseconds alone get equal keys here.
time_t TimegmKey(const SYSTEMTIME& t) {
    // timegm may normalise the fields it is given, so it works on a local tm.
    tm fields = core::TmFromSystemTime(t);
    return timegm(&fields);
}

template <typename Key>
void SortBy(benchmark::State& state, Key key) {
    const std::vector<SYSTEMTIME> unsorted = RandomTimes();
    for (auto _ : state) {
        // Each pass sorts a fresh copy; otherwise passes after the first would sort data already
        // in order. The copy is timed, equally for both keys.
        std::vector<SYSTEMTIME> times = unsorted;
        // Both keys are worked out again in each comparison, so the cost of the key weighs heavily
        // in the result.
        std::sort(times.begin(), times.end(),
                  [&](const SYSTEMTIME& a, const SYSTEMTIME& b) { return key(a) < key(b); });
        benchmark::DoNotOptimize(times.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTimes));
}

void BM_SystemTimeKey(benchmark::State& state) { SortBy(state, SystemTimeKey); }
void BM_TimegmKey(benchmark::State& state) { SortBy(state, TimegmKey); }

}  // namespace

BENCHMARK(BM_TimegmKey);
BENCHMARK(BM_SystemTimeKey);
