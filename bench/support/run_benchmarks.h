// The tail every benchmark program's main shares once its set-up is done:
// runs the benchmarks the command line names; 1 on an unknown argument.
#pragma once

#include <benchmark/benchmark.h>

namespace benchsupport {

inline int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
