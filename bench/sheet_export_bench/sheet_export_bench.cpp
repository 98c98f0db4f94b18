// The spreadsheet export of an operation-list-shaped list: 100,000 rows of
// five exported columns of non-ASCII text and the two hidden ones, the save
// chooser answered and the file removed each round (BM_ExportList), against
// libxlsxwriter writing the same prepared UTF-8 cells with the same options,
// constant memory and the program's temporary folder
// (BM_LibxlsxwriterDirect). Goal: at most 1.25 times the baseline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>

#include <string>
#include <vector>

#include <xlsxwriter.h>

#include "bench/support/bench_home.h"
#include "foundation/helpers/temp_files.h"
#include "tools/log/list_sheet_export.h"
#include "ui/popups/app_message_box.h"
#include "ui/lists/x_list_ctrl.h"
#include "bench/support/run_benchmarks.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 5;

// Row 0 holds the headings, so the data row r sits at index r + 1 and there are kRows + 1 rows in
// all.
const std::vector<std::vector<std::string>>& Cells() {
    static const std::vector<std::vector<std::string>> cells = [] {
        std::vector<std::vector<std::string>> made;
        made.push_back({"序号", "用户", "时间", "操作", "描述"});
        // The seconds run from 10 to 59 and start over every 50 rows, so they stay two digits wide
        // without padding.
        for (int r = 0; r < kRows; ++r)
            made.push_back({std::to_string(r + 1), "Jürgen Øster", "2016-03-05 10:00:" + std::to_string(10 + r % 50),
                            "播放时段", "Jürgen Øster 播放时段 /média/enregistrement_" + std::to_string(r) + ".264"});
        return made;
    }();
    return cells;
}

// The name is appended without a separator, so the folder path has to bring its own trailing '/'.
std::string Target() { return TempFolderPath() + "export.xlsx"; }

// The list is filled before the timed loop, so only Export is measured.
void BM_ExportList(benchmark::State& state) {
    CXListCtrl list;
    for (int c = 0; c < kColumns; ++c) list.InsertColumn(c, QString::fromStdString(Cells()[0][size_t(c)]), 0, 120);
    // The two special columns follow the visible ones at indexes 5 and 6, with width 0 and no cell
    // text.
    list.InsertColumn(kColumns, QStringLiteral("Relation"), 0, 0);
    list.InsertColumn(kColumns + 1, QStringLiteral("Status"), 0, 0);
    list.SetSpecialColumns(kColumns, kColumns + 1);
    for (int r = 0; r < kRows; ++r) {
        const auto& row = Cells()[size_t(r) + 1];
        // InsertItem creates the row with its column 0 text, so the loop below starts at column 1.
        list.InsertItem(r, QString::fromStdString(row[0]));
        for (int c = 1; c < kColumns; ++c) list.SetItemText(r, c, QString::fromStdString(row[size_t(c)]));
    }
    // Message boxes are answered with OK at once, as nobody is there to close them and a waiting
    // box would stall the run.
    SetMessageBoxHandler([](const QString&, UINT) { return IDOK; });
    const QString target = QString::fromStdString(Target());
    // The chooser captures target by reference, so target must be declared before the exporter and
    // outlive it.
    CListSheetExport exporter([&](const QString&, const QString&, const QString&) { return target; });
    for (auto _ : state) {
        exporter.Export(list, QStringLiteral("操作日志"));
        // The removal is kept out of the timing, and each round writes a new file instead of
        // replacing one.
        state.PauseTiming();
        unlink(Target().c_str());
        state.ResumeTiming();
    }
    SetMessageBoxHandler({});
}
// The argument only labels the result with the row count, as the function never reads it. The
// iteration count is fixed at three.
BENCHMARK(BM_ExportList)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibxlsxwriterDirect(benchmark::State& state) {
    const std::vector<std::vector<std::string>>& cells = Cells();
    std::string tmpdir = TempFolderPath();
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In constant memory mode libxlsxwriter flushes a row once a later one begins, so the
        // cells must be written row by row.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir.data();
        lxw_workbook* workbook = workbook_new_opt(Target().c_str(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "操作日志");
        for (size_t r = 0; r < cells.size(); ++r)
            for (size_t c = 0; c < cells[r].size(); ++c)
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells[r][c].c_str(), nullptr);
        // The close assembles the file and frees the workbook, so it belongs in the timed part.
        if (workbook_close(workbook) != LXW_NO_ERROR) state.SkipWithError("the workbook was not written");
        state.PauseTiming();
        unlink(Target().c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibxlsxwriterDirect)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the cache variable is set before Qt starts and the
    // folder is removed after the application is gone.
    benchsupport::BenchHome home("sheet-export", {"XDG_CACHE_HOME"});
    QApplication application(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
