// The cost of a log line, dropped by its level or written, against the plain
// write() of the same bytes that a written line ends in.
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/bench_home.h"
#include "foundation/helpers/log.h"

namespace {

constexpr char kText[] = "CDlgVideo::PlayFileByIndex 1";
constexpr size_t kRollOverBytes = 1048576;

const benchsupport::BenchHome& Home() {
    static benchsupport::BenchHome home("bench", {"XDG_STATE_HOME", "XDG_CONFIG_HOME"}, [] { CLog::DestroyInstance(); });
    return home;
}

void BM_RawWrite(benchmark::State& state) {
    const std::string path = Home().Root() + "/raw.log";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    char line[128];
    const int length = snprintf(line, sizeof(line), "2016-06-23   14:05:09 0042  %s\r\n", kText);
    size_t fileSize = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(write(fd, line, static_cast<size_t>(length)));
        // Keep the file within the size range of a log file.
        fileSize += static_cast<size_t>(length);
        if (fileSize > kRollOverBytes) {
            benchmark::DoNotOptimize(ftruncate(fd, 0));
            fileSize = 0;
        }
    }
    close(fd);
    unlink(path.c_str());
}
BENCHMARK(BM_RawWrite);

void BM_LogWriteDropped(benchmark::State& state) {
    Home();
    CLog* logger = CLog::GetInstance();
    for (auto _ : state) CLog::Write(logger, 1, "%s", kText);
}
BENCHMARK(BM_LogWriteDropped);

// At this rate a file passes one megabyte within its first second, and every
// further line of that second reopens the same name (and trims the folder),
// as the log is specified to do; the figure includes those reopens.
void BM_LogWriteWritten(benchmark::State& state) {
    Home();
    CLog* logger = CLog::GetInstance();
    for (auto _ : state) CLog::Write(logger, 2, "%s", kText);
}
BENCHMARK(BM_LogWriteWritten);

}  // namespace
