// The file list filled with 100,000 groups, against the list's row and cell
// calls with the same texts made beforehand (the baseline), and against the
// page's own one-insertion fill with those texts: what formatting the rows
// adds to filling the list. The page fills from the rows kept beside the
// entries; BM_FileListEntryReads is what reading the fields a row shows from
// the 100,000 entries themselves, 4,860 bytes apart, costs.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/files/dlg_file_list.h"
#include "tools/files/file_list_row.h"
#include "ui/lists/x_list_ctrl.h"
#include "workspace/base/found_slot_row.h"

namespace {

// Slots of a minute over consecutive days, every tenth an alarm.
std::vector<RecordFileEntry> BenchEntries(int count) {
    std::vector<RecordFileEntry> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RecordFileEntry& entry = entries[size_t(i)];
        const bool alarm = i % 10 == 0;
        const int minute = i % 1440;
        std::snprintf(entry.group.paths[0], sizeof entry.group.paths[0],
                      "/media/rec/2016-03-05/H20160305-%02d%02d00P1%c010.264", minute / 60, minute % 60,
                      alarm ? 'A' : 'N');
        entry.group.count = 4;
        entry.group.start = {2016, 3, 0, WORD(1 + i / 1440 % 28), WORD(minute / 60), WORD(minute % 60), 0, 0};
        entry.group.durationMs = 60000;
        entry.group.alarmFlag = alarm ? 1 : 0;
        entry.group.ioNames.count = alarm ? 2 : 0;
        entry.state = i % 7 == 0 ? 1 : 0;
    }
    return entries;
}

void BM_FileListFill(benchmark::State& state) {
    const std::vector<RecordFileEntry> entries = BenchEntries(int(state.range(0)));
    FileListTools tools;
    CDlgFileList page(tools, {}, nullptr);
    // A first fill outside the timing: the list's storage has grown once, as
    // in a program that has opened a folder before.
    const PublishedSlots published = FoundSlots::Publish(entries);
    page.SetFileList(published);
    for (auto _ : state) page.SetFileList(published);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FileListFill)->Arg(100000)->Unit(benchmark::kMillisecond);

// Each entry's shown fields, fetched 32 entries ahead as the page does.
void BM_FileListEntryReads(benchmark::State& state) {
    const std::vector<RecordFileEntry> entries = BenchEntries(int(state.range(0)));
    constexpr size_t kAhead = 32;
    for (auto _ : state) {
        size_t sum = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i + kAhead < entries.size()) {
                const RecordFileEntry& ahead = entries[i + kAhead];
                for (const void* field : {static_cast<const void*>(ahead.group.paths[0]),
                                          static_cast<const void*>(ahead.group.paths[0] + 64),
                                          static_cast<const void*>(&ahead.group.count),
                                          static_cast<const void*>(&ahead.group.ioNames.count),
                                          static_cast<const void*>(&ahead.state)})
                    __builtin_prefetch(field, 0, 0);
            }
            const ZIDERO_FILE_GROUP& group = entries[i].group;
            sum += strnlen(group.paths[0], sizeof group.paths[0]) + group.count + group.start.wDay +
                   group.durationMs + group.alarmFlag + group.ioNames.count + size_t(entries[i].state);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FileListEntryReads)->Arg(100000)->Unit(benchmark::kMillisecond);

// The rows' texts, made beforehand.
std::vector<std::array<QString, 7>> PreformattedRows(int count) {
    const std::vector<RecordFileEntry> entries = BenchEntries(count);
    FileListRowFormatter formatter(FileListTexts::Current());
    std::vector<std::array<QString, 7>> rows(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const FileListCells cells = formatter.Format(entries[i], int(i));
        for (size_t column = 0; column < cells.size(); ++column) rows[i][column] = *cells[column];
    }
    return rows;
}

// The page's list with its columns emptied and filled by `fill`, once before
// the timing.
template <typename Fill>
void TimeListFill(benchmark::State& state, Fill fill) {
    FileListTools tools;
    CDlgFileList page(tools, {}, nullptr);
    CXListCtrl& list = *page.List();
    const auto run = [&] {
        list.DeleteAllItems();
        fill(list);
    };
    run();
    for (auto _ : state) run();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Row by row and cell by cell.
void BM_ListFillTexts(benchmark::State& state) {
    const std::vector<std::array<QString, 7>> rows = PreformattedRows(int(state.range(0)));
    TimeListFill(state, [&](CXListCtrl& list) {
        for (int i = 0, count = int(rows.size()); i < count; ++i) {
            const std::array<QString, 7>& cells = rows[size_t(i)];
            list.InsertItem(i, cells[0]);
            for (int column = 1; column < int(cells.size()); ++column)
                list.SetItemText(i, column, cells[size_t(column)]);
        }
    });
}
BENCHMARK(BM_ListFillTexts)->Arg(100000)->Unit(benchmark::kMillisecond);

// In one insertion, as the page fills.
void BM_ListAppendTexts(benchmark::State& state) {
    const std::vector<std::array<QString, 7>> rows = PreformattedRows(int(state.range(0)));
    TimeListFill(state, [&](CXListCtrl& list) {
        list.AppendItems(int(rows.size()), [&](int i, std::vector<QString>& cells) {
            cells.assign(rows[size_t(i)].begin(), rows[size_t(i)].end());
        });
    });
}
BENCHMARK(BM_ListAppendTexts)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
