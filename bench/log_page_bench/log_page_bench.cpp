// The log page's recorder list: 100,000 kept events of three kinds at random
// seconds, a few of kind 4, filled through the kind filter, the per-kind
// sorts and the texts (BM_FillRecorderList), against the same final rows'
// texts, made beforehand, appended through the same one-insertion call the
// fill makes into an equal list (BM_AppendPreparedRows, the baseline), and
// inserted row by row and cell by cell (BM_InsertPreparedRows, how the page
// once filled). Both lists are shown on an 800 x 600 page.
// Goal: at most 1.3 times the baseline.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "app/language.h"
#include "app/setting.h"
#include "bench/support/bench_home.h"
#include "platform/core/folders.h"
#include "tools/log/dlg_panel_log.h"
#include "ui/lists/x_list_ctrl.h"
#include "bench/support/run_benchmarks.h"

namespace {

constexpr int kEvents = 100000;

class StandIn : public QWidget, public MessageReceiver {
public:
    StandIn() : MessageReceiver(this) {}
};

std::vector<ZIDERO_EVENT_INFO> RandomEvents() {
    std::mt19937 random(42);
    std::vector<ZIDERO_EVENT_INFO> events(kEvents);
    const uint32_t firstCodes[] = {2001, 1001, 3001};
    for (int i = 0; i < kEvents; ++i) {
        ZIDERO_EVENT_INFO& event = events[size_t(i)];
        const unsigned second = random() % (30 * 86400);
        event.time = SYSTEMTIME{2016, 3, 0, WORD(1 + second / 86400), WORD(second / 3600 % 24),
                                WORD(second / 60 % 60), WORD(second % 60), 0};
        event.eventClass = i % 1000 == 999 ? 4 : 1 + random() % 3;
        event.code = firstCodes[(event.eventClass - 1) % 3] + random() % 3;
    }
    return events;
}

struct Page {
    StandIn main;
    CDlgPanelLog page{main};
    Page() {
        page.resize(800, 600);
        page.show();
        QApplication::processEvents();
        for (const ZIDERO_EVENT_INFO& event : RandomEvents()) CDlgPanelLog::OnEventFound(&event, &page);
    }
    CXListCtrl& List() { return *static_cast<CXListCtrl*>(page.GetDlgItem(CDlgPanelLog::kRecorderList)); }
};

void BM_FillRecorderList(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        page.page.RefillRecorderList();
        QApplication::processEvents();
    }
    state.counters["rows"] = page.List().GetItemCount();
}
BENCHMARK(BM_FillRecorderList)->Arg(kEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

// The final rows of the page, taken from a filled page: number, time, kind,
// code and status.
std::vector<std::array<QString, 5>> PreparedRows() {
    std::vector<std::array<QString, 5>> rows;
    Page page;
    page.page.RefillRecorderList();
    for (int r = 0; r < page.List().GetItemCount(); ++r) {
        std::array<QString, 5> row;
        for (int c = 0; c < 4; ++c) row[size_t(c)] = page.List().GetItemText(r, c);
        row[4] = page.List().GetItemText(r, 5);
        rows.push_back(row);
    }
    return rows;
}

// An empty list shaped as the page's, shown, filled by `fill` each round.
template <typename Fill>
void TimePreparedFill(benchmark::State& state, const Fill& fill) {
    QWidget holder;
    holder.resize(800, 600);
    CXListCtrl list(&holder);
    for (const char* caption : {"No.", "Time", "Kind", "Code", "Relation", "Status"})
        list.InsertColumn(list.GetColumnCount(), caption, 0, 200);
    list.SetSpecialColumns(4, 5);
    for (int kind : {1, 2, 3}) list.SetStatusColor(QString::number(kind), RGB(0, 0, 0));
    list.setGeometry(0, 100, 800, 500);
    holder.show();
    QApplication::processEvents();
    for (auto _ : state) {
        list.DeleteAllItems();
        fill(list);
        QApplication::processEvents();
    }
    state.counters["rows"] = list.GetItemCount();
}

void BM_AppendPreparedRows(benchmark::State& state) {
    const std::vector<std::array<QString, 5>> rows = PreparedRows();
    TimePreparedFill(state, [&](CXListCtrl& list) {
        list.AppendItems(int(rows.size()), [&](int i, std::vector<QString>& cells) {
            const auto& row = rows[size_t(i)];
            cells = {row[0], row[1], row[2], row[3], QString(), row[4]};
        });
    });
}
BENCHMARK(BM_AppendPreparedRows)->Arg(kEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InsertPreparedRows(benchmark::State& state) {
    const std::vector<std::array<QString, 5>> rows = PreparedRows();
    TimePreparedFill(state, [&](CXListCtrl& list) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = int(i);
            list.InsertItem(row, rows[i][0]);
            list.SetItemText(row, 1, rows[i][1]);
            list.SetItemText(row, 2, rows[i][2]);
            list.SetItemText(row, 3, rows[i][3]);
            list.SetItemText(row, 5, rows[i][4]);
        }
    });
}
BENCHMARK(BM_InsertPreparedRows)->Arg(kEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchsupport::BenchHome home("log-page", {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"});
    QApplication application(argc, argv);
    CSetting::GetInstance()->Load(QStringList{QString::fromStdString(core::ProgramFolder()) + "log_page_bench"});
    CLanguage::GetInstance()->SetLanguageFile(CSetting::GetInstance()->GetProgramFolder() +
                                              QStringLiteral("Language/english"));
    return benchsupport::RunBenchmarks(argc, argv);
}
