// Starting, finding and ending processes. Children are started from an
// argument list, never through a shell; the others are found through /proc.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace core {

// Starts `path` with the argument vector `argv` (argv[0] included; an empty
// vector passes `path` as argv[0]) and this process's environment. Only
// descriptors 0-2 reach the child, whatever their close-on-exec flags. The
// returned child must be waited for: by the caller with waitpid() or by
// ReapInBackground() (child_reaper.h). Returns -1 with errno set when the
// program cannot be started.
pid_t SpawnProcess(const std::string& path, const std::vector<std::string>& argv);

struct ProcessEntry {
    pid_t pid = 0;
    // Base name of the executable file; see ProcessExeName().
    std::string exeName;
};

// Every process whose executable name can be read, in /proc's order.
// nullopt when /proc cannot be listed.
std::optional<std::vector<ProcessEntry>> EnumProcesses();

// The full path of the process's executable file without the kernel's
// " (deleted)" mark; "" when it cannot be read.
std::string ProcessExePath(pid_t pid);

// The base name of ProcessExePath(), or when that cannot be read, of the
// first word of the process's command line. Never the kernel's short task
// name, which is cut at 15 bytes. "" when neither can be read.
std::string ProcessExeName(pid_t pid);

// Sends SIGKILL. A pid of 0 or below is refused, since kill() would take it
// as a process group or as every process.
bool KillProcess(pid_t pid);

// When the process started, in seconds since the system booted.
std::optional<double> ProcessStartTime(pid_t pid);

// Seconds since the process started (never negative).
std::optional<double> ProcessUptimeSeconds(pid_t pid);

}  // namespace core
