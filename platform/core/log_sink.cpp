/*
 * Formats trace lines and passes them to one process-wide, atomically replaced sink.
 */
#include "platform/core/log_sink.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace core {
namespace {

std::atomic<LogSink> g_logSink{nullptr};

}  // namespace

void SetLogSink(LogSink sink) { g_logSink.store(sink); }

void WriteLogLine(int level, const char* format, ...) {
    // Loaded once, so a sink replaced meanwhile cannot turn null between test and call.
    const LogSink sink = g_logSink.load();
    if (!sink) return;
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so the second pass needs its own.
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    std::string line(static_cast<size_t>(length), '\0');
    vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    sink(level, line.c_str());
}

}  // namespace core
