// Opening a folder of 2,000 test-module time slots of four channels with
// 10,000 logged events: the open steps (check, searches, ordered lists and
// event rows) against the same engine calls that only count their
// callbacks. And the type filter over 10,000 slots and 50,000 events against
// one pass over the events.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/helpers/time_helpers.h"
#include "outside/zentho/include/avplay.h"
#include "platform/core/folders.h"
#include "tests/fixtures/tst_recordings/tst_recording_builder.h"
#include "workspace/open/file_group_filter.h"
#include "workspace/open/open_steps.h"

namespace {

constexpr int kChannels = 4;
// At 60 seconds a slot the 2,000 groups cover 120,000 seconds, one day, 9 hours and 20 minutes, so
// the recorded run crosses midnight once.
constexpr int kGroups = 2000;
constexpr int kLoggedEvents = 10000;
constexpr int kFilterEntries = 10000;
constexpr int kFilterEvents = 50000;
constexpr int kSlotSeconds = 60;

// mkdtemp overwrites the six X characters in place, so this must be a writable array. Finish reads
// the finished name from it.
char g_home[] = "/tmp/workspace-open-bench-XXXXXX";

// Runs at exit. The engine logs into the home, so it is shut down before the folder goes. The path
// comes from g_home and not from the string in Folder(), whose destructor is registered later and
// therefore runs first.
void Finish() {
    AVPLAY_UnInitialize();
    std::filesystem::remove_all(g_home);
}

// Splits a second count from 5 March 2016, 00:00:00, into a date and a time: 90,061 gives 6 March,
// 01:01:01. The day is simply added to 5 and not carried into a next month, so counts have to stay
// below 27 days.
SYSTEMTIME SecondOfRun(int second) {
    return MakeSystemTime(2016, 3, 5 + second / 86400, second / 3600 % 24, second / 60 % 60, second % 60);
}

// A private home (the engine and modules log into it) holding the folder
// of recordings and its events.txt; removed when the program ends.
const std::string& Folder() {
    // The static is built once, on the first call. The benchmarks call Folder() before their timed
    // loop, so writing the recordings is not measured.
    static const std::string folder = [] {
        char* home = mkdtemp(g_home);
        if (home == nullptr) abort();
        // The variables have to point at the private home before AVPLAY_Initialize runs below; the
        // last argument 1 replaces values the user already has.
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                     "XDG_RUNTIME_DIR"})
            setenv(variable, home, 1);
        const std::string recordings = std::string(home) + "/recordings/";
        core::MakeFolders(recordings, 0700);
        TstRecordingSpec spec;
        // The duration equals the distance between two starts, so each slot ends where the next
        // begins.
        spec.description.durationMs = kSlotSeconds * 1000;
        spec.frames = VideoFrames(2, 1, 0, 40000);
        for (int group = 0; group < kGroups; ++group) {
            spec.description.start = SecondOfRun(group * kSlotSeconds);
            for (int channel = 0; channel < kChannels; ++channel)
                if (!WriteTstRecording(TstPath(recordings, spec.description.start, channel), spec)) abort();
        }
        std::ofstream events(recordings + "events.txt");
        for (int i = 0; i < kLoggedEvents; ++i) {
            // Spreads the events evenly over the run: 120,000 seconds / 10,000 events is one every
            // 12 seconds, so event 7,200 falls on 6 March, 00:00:00. The multiplication comes
            // first and reaches 1,199,880,000 for the last event, which fits an int; much larger
            // counts would not.
            const SYSTEMTIME time = SecondOfRun(i * kGroups * kSlotSeconds / kLoggedEvents);
            char line[64];
            // One text line per event, the first being "2016-03-05 00:00:00 2 1001". The last
            // number cycles from 1001 to 1030.
            snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d 2 %d\n", time.wYear, time.wMonth, time.wDay,
                     time.wHour, time.wMinute, time.wSecond, 1001 + i % 30);
            events << line;
        }
        if (!events || AVPLAY_Initialize() != 0) abort();
        // Registered only once the engine has started, so that Finish never shuts down an engine
        // that failed to start.
        atexit(Finish);
        return recordings;
    }();
    return folder;
}

void BM_OpenCollect(benchmark::State& state) {
    const QString folder = QString::fromStdString(Folder());
    size_t groups = 0;
    size_t events = 0;
    for (auto _ : state) {
        // A fresh result for each pass keeps the lists from growing across passes; building and
        // freeing it is part of the measured time.
        OpenResult result;
        OpenRecordFolder(folder, 1, result, nullptr);
        groups += result.allFiles.size();
        events += result.events.size();
    }
    const auto iterations = static_cast<double>(state.iterations());
    // The totals run over all passes, so dividing by the passes gives the count of one open: 2,000
    // groups and 10,000 events when everything is found. BM_SearchOnly reports the same two
    // counters, which shows whether both did the same work.
    state.counters["groups per open"] = static_cast<double>(groups) / iterations;
    state.counters["events per open"] = static_cast<double>(events) / iterations;
    state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_OpenCollect)->Unit(benchmark::kMillisecond);

// Baseline: the same check and searches, each callback only counted.
void BM_SearchOnly(benchmark::State& state) {
    const std::string& folder = Folder();
    // Reaches the callbacks through their void* user argument, because a lambda has to be without
    // captures to convert to a plain function pointer.
    struct Counts {
        int64_t days = 0, groups = 0, events = 0;
    } counts;
    for (auto _ : state) {
        PlayOpenParam param{};
        ZIDERO_TERMINAL_INFO terminal{};
        ZIDERO_IO_NAME names{};
        // The check comes first in each pass because it is handed the param that the three
        // searches then take. Its time is measured too, as it is part of an open.
        if (AVPLAY_CheckFolder(folder.c_str(), nullptr, 0, 0, &param, &terminal, &names) != 0) {
            state.SkipWithError("the folder check failed");
            return;
        }
        AVPLAY_SearchDay(folder.c_str(), &param, &counts,
                         [](const ZIDERO_DAY_INFO*, void* user) { ++static_cast<Counts*>(user)->days; });
        AVPLAY_SearchFile(folder.c_str(), &param, &counts,
                          [](const ZIDERO_FILE_GROUP*, void* user) { ++static_cast<Counts*>(user)->groups; });
        AVPLAY_SearchEvent(folder.c_str(), &param, &counts,
                           [](const ZIDERO_EVENT_INFO*, void* user) { ++static_cast<Counts*>(user)->events; });
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["groups per open"] = static_cast<double>(counts.groups) / iterations;
    state.counters["events per open"] = static_cast<double>(counts.events) / iterations;
    state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_SearchOnly)->Unit(benchmark::kMillisecond);

// Slots a minute apart, every other one an alarm recording; five events a
// slot, their codes cycling through thirty types.
struct FilterData {
    std::vector<RecordFileEntry> entries;
    std::vector<ZIDERO_EVENT_INFO> events;
};

// Builds the filter's input in memory alone: the paths are only strings and no file is written for
// them. It needs neither Folder() nor a started engine.
const FilterData& Filtering() {
    static const FilterData data = [] {
        FilterData made;
        made.entries.resize(kFilterEntries);
        for (int i = 0; i < kFilterEntries; ++i) {
            RecordFileEntry& entry = made.entries[static_cast<size_t>(i)];
            entry.group.start = SecondOfRun(i * kSlotSeconds);
            entry.group.durationMs = kSlotSeconds * 1000;
            entry.group.count = 1;
            const SYSTEMTIME& t = entry.group.start;
            // Slot 0 becomes "/rec/H20160305-000000P1A110.264" and slot 1
            // "/rec/H20160305-000100P1N110.264". Only paths[0] is filled, in step with a count of
            // 1.
            snprintf(entry.group.paths[0], sizeof entry.group.paths[0], "/rec/H%04d%02d%02d-%02d%02d%02dP1%c110.264",
                     t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, i % 2 ? 'N' : 'A');
        }
        made.events.resize(kFilterEvents);
        for (int i = 0; i < kFilterEvents; ++i) {
            ZIDERO_EVENT_INFO& event = made.events[static_cast<size_t>(i)];
            event.time = SecondOfRun(i * kFilterEntries * kSlotSeconds / kFilterEvents);
            // 50,000 events are 1,666 full cycles of thirty and 20 more, so codes 1001 to 1020
            // occur 1,667 times each. The two types BM_FilterByType asks for, 1005 and 1017, thus
            // match 3,334 events.
            event.code = static_cast<uint32_t>(1001 + i % 30);
        }
        return made;
    }();
    return data;
}

// The shown list is cleared and refilled, as the main window's is.
void BM_FilterByType(benchmark::State& state) {
    const FilterData& data = Filtering();
    const std::vector<AlarmTypeCode> types = {1005, 1017};
    std::vector<RecordFileEntry> shown;
    size_t kept = 0;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so passes after the first need not grow it again
        // for the same result.
        shown.clear();
        FilterFileGroups(data.entries, shown, nullptr, nullptr, types, data.events);
        kept += shown.size();
    }
    state.counters["kept"] = static_cast<double>(kept) / static_cast<double>(state.iterations());
    // Items are events here and not slots, so the rate can be set directly against that of
    // BM_EventPass.
    state.SetItemsProcessed(state.iterations() * kFilterEvents);
}
BENCHMARK(BM_FilterByType)->Unit(benchmark::kMillisecond);

// Baseline: each event's key once and its code noted, as collecting the
// codes of one slot does.
void BM_EventPass(benchmark::State& state) {
    const FilterData& data = Filtering();
    for (auto _ : state) {
        EventCodeMap codes;
        for (const ZIDERO_EVENT_INFO& event : data.events)
            NoteEventCode(codes, static_cast<AlarmTypeCode>(event.code), SystemTimeKey(event.time));
        // Keeps the compiler from dropping the map, which nothing else reads.
        benchmark::DoNotOptimize(codes);
    }
    state.SetItemsProcessed(state.iterations() * kFilterEvents);
}
BENCHMARK(BM_EventPass)->Unit(benchmark::kMillisecond);

}  // namespace
