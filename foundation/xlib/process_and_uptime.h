// The utility library's process, uptime and small numeric helpers. Processes
// are found through /proc and ended with SIGKILL; the uptime is the 64-bit
// boot clock that xThread's heartbeat runs on. Any thread may call them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/core/win_types.h"

// True when a running process's executable is named like `name`: its file
// name part, lower-cased, with or without its last extension (Linux programs
// have none, so "Tool.EXE" finds "tool"). The first match in /proc's order
// sets `processId`; without one it is left untouched.
bool FindProcessByName(const std::wstring& name, DWORD& processId);

// Ends the process at once; false when it cannot be signalled.
bool KillProcess(DWORD processId);

// There is no privilege to enable: always false.
bool xEnableDebugPrivilege();

// Milliseconds since the system started (the test clock's uptime in tests).
uint64_t GetUptimeMs();
// True when GetUptimeMs() - start >= interval; false while the difference is
// smaller or negative (a start in the future).
bool HasElapsed(uint64_t start, uint32_t interval);
bool HasElapsed64(uint64_t start, int64_t interval);

inline void SwapDouble(double& a, double& b) { std::swap(a, b); }
inline void SwapFloat(float& a, float& b) { std::swap(a, b); }
inline void SwapInt(int& a, int& b) { std::swap(a, b); }

// Halves away from zero (2.5 -> 3, -2.5 -> -3). Values too large to hold a
// fraction, 2^63 and beyond included, come back unchanged.
double xRoundHalfAway(double x);
