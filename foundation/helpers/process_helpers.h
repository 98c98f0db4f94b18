// Finding, starting and ending processes, and the named lock that marks a
// running instance of the program.
#pragma once

#include "platform/core/win_types.h"

// True when more than one running process has this program's executable
// name (ASCII case folded), and also when the process list cannot be taken.
bool IsAnotherInstanceRunning();

// Up to two rounds: false at once when no other instance runs, otherwise a
// one-second wait; true when another instance still ran before the second
// wait ended.
bool WaitOtherInstanceGone();

// A named lock held by this process; opaque to callers.
struct OpenMutex;

// Takes the per-user lock `name` (a lock file in the runtime folder held
// with flock). Null while another process or another handle holds it, and
// when the lock file cannot be made. Release it with CloseOpenMutex; the
// system also drops it when the process ends.
OpenMutex* CreateOpenMutex(const char* name);
// Releases and frees the lock; null does nothing.
void CloseOpenMutex(OpenMutex* mutex);

// The first process whose executable name equals `name` (ASCII case
// folded); its id goes into `pid`.
bool FindProcessByExeName(const char* name, DWORD* pid);

// Kills every process whose executable's full path equals `path` (ASCII
// case folded). True when at least one matched.
bool KillProcessByPath(const char* path);

// There is no privilege to raise here: always false.
bool EnableDebugPrivilege();

// Kills the process with SIGKILL. False when it cannot be signalled.
bool KillProcessById(DWORD pid);

// Starts `application` (when null or empty, the first argument of
// `commandLine`) with the arguments of `commandLine` split by the Windows
// rules, its first one becoming argv[0]. No shell and no descriptor beyond
// 0-2; the child is reaped in the background. True when it started.
bool StartProcessA(const char* application, const char* commandLine);

// Starts the program file again (the program folder plus the running
// program's name) with no arguments. True when it started.
bool RestartSelf();

// The full path of the process's executable into `out` (MAX_PATH bytes).
// 0 when it cannot be read or does not fit; `out` is then unchanged.
int GetProcessPathA(DWORD pid, char* out);

// The time since the process started into the day, hour, minute and second
// members of `record` (days, then 0-23, 0-59, 0-59); the other members are
// left alone. 0 when the process's times cannot be read.
int GetProcessUptime(DWORD pid, SYSTEMTIME* record);
