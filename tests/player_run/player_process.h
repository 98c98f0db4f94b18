// What the drivers that run the real program on a real X server share:
// failing and logging a named step, waiting while the driver's own events
// run, a private home for the program and the program's own log lines.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace playerrun {

// Names the driver in every line.
void SetDriverName(const char* name);
[[noreturn]] void Fail(const char* step, const QString& reason);
void Step(const char* step);

// Waits while running the driver's own events, so that nothing sleeps blind.
void Pause(int ms);

// A fresh private home under `home` (configuration, state, cache, data and
// runtime folders, 0700), the dummy sound driver and the xcb platform.
QProcessEnvironment PrivateHome(const QString& home);

// Everything the program has written to its log folder so far.
QString ReadLogs(const QString& folder);

}  // namespace playerrun
