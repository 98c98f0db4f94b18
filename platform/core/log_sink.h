// Trace lines of the platform layers. These layers sit below the module's
// rolling log, so they write through a sink: the log installs itself as the
// sink of each module it is linked into, and without a sink lines are dropped.
// Any thread may write.
#pragma once

namespace core {

using LogSink = void (*)(int level, const char* line);

// Replaces the sink; null drops the lines.
void SetLogSink(LogSink sink);

// Formats one line and hands it to the sink with its level (the sink decides
// whether the level is written). Pass outside texts only as arguments.
void WriteLogLine(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace core
