/*
 * Starts children with posix_spawn and learns about processes by reading /proc afresh on each
 * call, with nothing cached between calls. A listing takes the numeric folders of /proc and names
 * each through the executable link, falling back to the command line. A process's age is the
 * system uptime minus its start time, both counted in seconds from boot. Since a process can end
 * between two reads, the lookups report a failed read as an empty string or nullopt.
 */
#include "platform/core/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "platform/core/fd_io.h"

extern char** environ;

namespace core {

namespace {

std::string ProcPath(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::string_view BaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The whole text must be a positive number, so "self" and "12a" are rejected.
bool ParsePid(const char* text, pid_t& pid) {
    const std::string_view digits(text);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    return error == std::errc() && end == digits.data() + digits.size() && pid > 0;
}

std::optional<double> SystemUptimeSeconds() {
    std::string text;
    if (!ReadWholeFile("/proc/uptime", text)) {
        return std::nullopt;
    }
    double seconds = 0;
    // The file holds two numbers separated by a space; parsing stops there and takes the first,
    // the time since boot.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc()) {
        return std::nullopt;
    }
    return seconds;
}

}  // namespace

pid_t SpawnProcess(const std::string& path, const std::vector<std::string>& argv) {
    // These pointers refer to the strings of `path` and `argv`, which outlive the spawn call. The
    // list must end in a null pointer.
    std::vector<char*> arguments;
    if (argv.empty()) {
        arguments.push_back(const_cast<char*>(path.c_str()));
    }
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);

    // Descriptors opened without O_CLOEXEC (by us or by a library) would
    // otherwise leak into the child.
    posix_spawn_file_actions_t actions;
    int error = posix_spawn_file_actions_init(&actions);
    if (error != 0) {
        // The posix_spawn family returns its error number instead of setting errno, so it is
        // copied there for the caller.
        errno = error;
        return -1;
    }
    error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    if (error == 0) {
        error = posix_spawn(&pid, path.c_str(), &actions, nullptr, arguments.data(), environ);
    }
    // The error stays in a local across this cleanup and reaches errno only afterwards, so the
    // cleanup cannot overwrite it.
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

std::optional<std::vector<ProcessEntry>> EnumProcesses() {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return std::nullopt;
    }
    std::vector<ProcessEntry> processes;
    while (const dirent* entry = readdir(proc)) {
        pid_t pid = 0;
        if (!ParsePid(entry->d_name, pid)) {
            continue;
        }
        std::string name = ProcessExeName(pid);
        // The name is empty for a process that ended since its folder was listed, and for kernel
        // threads, which have neither an executable link nor a command line.
        if (!name.empty()) {
            processes.push_back({pid, std::move(name)});
        }
    }
    closedir(proc);
    return processes;
}

std::string ProcessExePath(pid_t pid) {
    const std::string link = ProcPath(pid, "exe");
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink(link.c_str(), target.data(), target.size());
        if (length < 0) {
            return "";
        }
        // readlink() cuts a long target without an error, so a result that fills the buffer may be
        // incomplete: 256 bytes read into 256 means another try with 512.
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    constexpr std::string_view deletedMark = " (deleted)";
    if (target.ends_with(deletedMark)) {
        target.resize(target.size() - deletedMark.size());
    }
    return target;
}

std::string ProcessExeName(pid_t pid) {
    const std::string path = ProcessExePath(pid);
    if (!path.empty()) {
        return std::string(BaseName(path));
    }
    // The executable link is unreadable for other users' processes.
    std::string commandLine;
    if (!ReadWholeFile(ProcPath(pid, "cmdline"), commandLine)) {
        return "";
    }
    // Arguments in cmdline are separated by NULs, so building the view from c_str() keeps only the
    // first: "/usr/bin/foo\0-x" gives "/usr/bin/foo".
    const std::string_view program(commandLine.c_str());
    return std::string(BaseName(program));
}

bool KillProcess(pid_t pid) {
    // True means the signal was sent, not that the process is already gone.
    return pid > 0 && kill(pid, SIGKILL) == 0;
}

std::optional<double> ProcessStartTime(pid_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    std::string stat;
    if (!ReadWholeFile(ProcPath(pid, "stat"), stat)) {
        return std::nullopt;
    }
    // The command name in field 2 may hold spaces and ')'; the fields after
    // the last ')' start with field 3, so the start time is the 20th.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    // Zero-based index of field 22, counted from field 3: in "7 (a b) S 1 ..." the "S" has index 0
    // and the start time index 19.
    constexpr int startTimeIndex = 22 - 3;
    const char* cursor = stat.data() + nameEnd + 1;
    const char* const end = stat.data() + stat.size();
    for (int field = 0;; ++field) {
        while (cursor < end && *cursor == ' ') {
            ++cursor;
        }
        if (cursor == end) {
            return std::nullopt;
        }
        // Tested after the blanks are skipped but before the field is, so the cursor rests on the
        // first digit of the start time.
        if (field == startTimeIndex) {
            break;
        }
        while (cursor < end && *cursor != ' ') {
            ++cursor;
        }
    }
    unsigned long long ticks = 0;
    if (std::from_chars(cursor, end, ticks).ec != std::errc()) {
        return std::nullopt;
    }
    // The kernel counts the start time in clock ticks: at 100 per second, 12345 ticks are 123.45
    // seconds.
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(ticks) / static_cast<double>(ticksPerSecond);
}

std::optional<double> ProcessUptimeSeconds(pid_t pid) {
    const std::optional<double> start = ProcessStartTime(pid);
    if (!start) {
        return std::nullopt;
    }
    // Read after the start time, so that a process starting between the two reads cannot appear to
    // start later than "now".
    const std::optional<double> now = SystemUptimeSeconds();
    if (!now) {
        return std::nullopt;
    }
    // /proc/uptime has centisecond steps, so a fresh process may seem to
    // start a moment after "now".
    return *now > *start ? *now - *start : 0.0;
}

}  // namespace core
