// The sortable list with 100,000 rows shaped like the log page's (number,
// stamp, kind, code, empty, status) against Qt's stock pieces on the same
// texts: filling through the list calls against a QStandardItemModel under a
// QTreeView (BM_FillStandardModel), a header-click sort against
// QSortFilterProxyModel::sort (BM_ProxySort), and a page scroll with a
// viewport render against the same list of 100 rows (BM_ScrollPage/100).
// Goals: fill at most 1.0 times, sort at most 0.25 times, scroll at most 1.2
// times its baseline.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "ui/lists/x_list_ctrl.h"
#include "bench/support/run_benchmarks.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 6;
using RowTexts = std::array<QString, kColumns>;

// The rows are made once, from a fixed seed, so the list and the Qt models get identical texts.
const std::vector<RowTexts>& LogRows() {
    static const std::vector<RowTexts> rows = [] {
        std::mt19937 random(11);
        const QString kinds[] = {"Operation", "Alarm", "System"};
        const QString statuses[] = {"Normal", "Warning", "ConfirmedWarning"};
        std::vector<RowTexts> made;
        made.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            // One random number supplies all six parts of the stamp, each cut to a valid range.
            // For example 1000 gives "20-05-21 16:03:00". The zero padding makes text order the
            // same as time order.
            const unsigned when = random();
            const QString stamp = QString::asprintf("%02u-%02u-%02u %02u:%02u:%02u", 10 + when % 15, 1 + when % 12,
                                                    1 + when % 28, when % 24, (when >> 8) % 60, (when >> 16) % 60);
            // The braces fix the order of evaluation from left to right, so the random calls
            // always fall to the same columns.
            made.push_back({QString::number(random() % 1000000), stamp, kinds[random() % 3],
                            QStringLiteral("E%1").arg(random() % 5000), QString(), statuses[random() % 3]});
        }
        return made;
    }();
    return rows;
}

const char* const kCaptions[kColumns] = {"No.", "Time", "Kind", "Code", "Relation", "Status"};

// Returns a list that is already visible. The events are processed here so that the work of
// showing it is done before a benchmark starts measuring.
std::unique_ptr<CXListCtrl> ShownList() {
    auto list = std::make_unique<CXListCtrl>();
    for (int column = 0; column < kColumns; ++column) list->InsertColumn(column, kCaptions[column], 0, 120);
    // Columns 4 and 5 are the Relation and Status columns of kCaptions, so these indexes must
    // follow any change in the column order.
    list->SetSpecialColumns(4, 5);
    list->resize(800, 600);
    list->show();
    QApplication::processEvents();
    return list;
}

// Appends the first rows of LogRows(), so rows may not exceed kRows.
void FillList(CXListCtrl& list, int rows) {
    const auto& texts = LogRows();
    for (int i = 0; i < rows; ++i) {
        // Inserting at the current count appends. The other cells go to the row that InsertItem
        // returns, not to i.
        const int row = list.InsertItem(list.GetItemCount(), texts[i][0]);
        for (int column = 1; column < kColumns; ++column) list.SetItemText(row, column, texts[i][column]);
    }
}

// The model is declared before the view, so the view is destroyed first and doesn't outlive the
// model it shows.
struct StandardList {
    QStandardItemModel model;
    QTreeView view;
    StandardList() {
        model.setColumnCount(kColumns);
        view.setModel(&model);
        view.setRootIsDecorated(false);
        // Lets the view take one row height for all rows rather than measure them one by one,
        // which keeps the baseline fast at 100,000 rows.
        view.setUniformRowHeights(true);
        view.resize(800, 600);
        view.show();
        QApplication::processEvents();
    }
    void Fill() {
        for (const RowTexts& row : LogRows()) {
            QList<QStandardItem*> items;
            // The items are allocated without a parent; appendRow passes their ownership to the
            // model, which deletes them.
            for (const QString& text : row) items.push_back(new QStandardItem(text));
            model.appendRow(items);
        }
    }
};

void BM_FillList(benchmark::State& state) {
    for (auto _ : state) {
        // Creating and showing the list is kept out of the time, as is destroying it below, which
        // leaves the filling and the events that follow.
        state.PauseTiming();
        auto list = ShownList();
        state.ResumeTiming();
        FillList(*list, kRows);
        // Layout and painting that the filling put off run here, inside the timed part, as they do
        // for the standard model.
        QApplication::processEvents();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FillStandardModel(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<StandardList>();
        state.ResumeTiming();
        list->Fill();
        QApplication::processEvents();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillStandardModel)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each run clicks the same header again, so the direction alternates.
void BM_SortList(benchmark::State& state) {
    auto list = ShownList();
    // Filled once before the loop, so a pass after the first starts from the order that the
    // previous click left.
    FillList(*list, kRows);
    QApplication::processEvents();
    const int column = int(state.range(0));
    for (auto _ : state) {
        list->OnColumnClick(column);
        QApplication::processEvents();
    }
}
// Columns 0, 1 and 2 are number, stamp and kind. The kind has just three different texts, so that
// case sorts a great many equal keys.
BENCHMARK(BM_SortList)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_ProxySort(benchmark::State& state) {
    QStandardItemModel model;
    model.setColumnCount(kColumns);
    for (const RowTexts& row : LogRows()) {
        QList<QStandardItem*> items;
        for (const QString& text : row) items.push_back(new QStandardItem(text));
        model.appendRow(items);
    }
    // Model, proxy and view are declared in the order they depend on each other, so they are
    // destroyed from the view back to the model.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    QTreeView view;
    view.setModel(&proxy);
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    const int column = int(state.range(0));
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        proxy.sort(column, order);
        QApplication::processEvents();
        // The direction has to change on each pass: asked for the column and order it already has,
        // the proxy returns without sorting. It also matches the alternating header clicks of
        // BM_SortList.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
}
BENCHMARK(BM_ProxySort)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_ScrollPage(benchmark::State& state) {
    auto list = ShownList();
    FillList(*list, int(state.range(0)));
    QApplication::processEvents();
    // Taken from the viewport after the list has been shown, so that the canvas has the size that
    // is really drawn.
    QImage canvas(list->viewport()->size(), QImage::Format_RGB32);
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        // Goes back to the top when a full page no longer fits. With a page of 20 and a maximum of
        // 90 the positions are 0, 20, 40, 60, 80 and then 0 again.
        bar->setValue(next > bar->maximum() ? 0 : next);
        // Rendering into the image draws at once, so the pass doesn't depend on when a paint event
        // would arrive.
        list->viewport()->render(&canvas);
    }
}
// The case with 100 rows is the baseline: the same page is drawn, so extra time at 100,000 rows
// comes from the length of the list.
BENCHMARK(BM_ScrollPage)->Arg(100)->Arg(kRows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which chooses its platform plugin from this variable
    // while it is built. A setting made by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
