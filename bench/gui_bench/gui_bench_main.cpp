// Entry point of the drawing benchmarks: one offscreen QApplication for all.
#include <benchmark/benchmark.h>

#include <QApplication>
#include "bench/support/run_benchmarks.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
