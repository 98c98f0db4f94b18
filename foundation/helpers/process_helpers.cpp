/*
 * Looks processes up in a list taken anew for each query, and starts, kills or measures them
 * through the platform layer. Names and paths are compared with case folded. Ids from callers pass
 * through ToPid before they reach a system call, and both ways of starting a program end in
 * StartAndReap. Failures come back as false, 0 or null, except that an unreadable process list
 * counts as another instance running.
 */
#include "foundation/helpers/process_helpers.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/child_reaper.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"
#include "platform/core/single_instance_lock.h"
#include "platform/core/windows_command_line.h"

// Owns the lock by value, so deleting the object is what gives the lock up.
struct OpenMutex {
    explicit OpenMutex(const char* name) : lock(name) {}
    core::SingleInstanceLock lock;
};

namespace {

// A Windows process id that names a single process here: 0 and values past
// INT_MAX would reach kill() as a process group or as every process.
bool ToPid(DWORD id, pid_t& pid) {
    if (id == 0 || id > static_cast<DWORD>(INT_MAX)) {
        return false;
    }
    pid = static_cast<pid_t>(id);
    return true;
}

bool SameName(const std::string& a, const std::string& b) {
    return core::CompareNamesFolded(a, b) == 0;
}

std::string OwnExeName() { return core::ProcessExeName(getpid()); }

// A negative pid means nothing was started. Otherwise the child is handed to the reaper, so
// callers need not wait for it and it does not stay behind as a zombie.
bool StartAndReap(const std::string& program, const std::vector<std::string>& arguments) {
    const pid_t pid = core::SpawnProcess(program, arguments);
    if (pid < 0) {
        return false;
    }
    core::ReapInBackground(pid);
    return true;
}

}  // namespace

bool IsAnotherInstanceRunning() {
    const auto processes = core::EnumProcesses();
    const std::string ownName = OwnExeName();
    if (!processes || ownName.empty()) {
        // Without a list or an own name nothing can be ruled out, so the answer leans towards
        // "running".
        return true;
    }
    int instances = 0;
    for (const core::ProcessEntry& process : *processes) {
        if (SameName(process.exeName, ownName)) {
            ++instances;
        }
    }
    // The calling process is in the list too and accounts for one match; a second match is another
    // instance.
    return instances > 1;
}

bool WaitOtherInstanceGone() {
    for (int round = 0; round < 2; ++round) {
        if (!IsAnotherInstanceRunning()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return true;
}

OpenMutex* CreateOpenMutex(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    auto* mutex = new OpenMutex(name);
    // The constructor reports no error itself, so a lock that was not obtained shows only here,
    // and the object is freed before null is returned.
    if (!mutex->lock.held()) {
        delete mutex;
        return nullptr;
    }
    return mutex;
}

void CloseOpenMutex(OpenMutex* mutex) { delete mutex; }

bool FindProcessByExeName(const char* name, DWORD* pid) {
    if (name == nullptr || pid == nullptr) {
        return false;
    }
    const auto processes = core::EnumProcesses();
    if (!processes) {
        return false;
    }
    for (const core::ProcessEntry& process : *processes) {
        if (SameName(process.exeName, name)) {
            *pid = static_cast<DWORD>(process.pid);
            return true;
        }
    }
    return false;
}

bool KillProcessByPath(const char* path) {
    if (path == nullptr) {
        return false;
    }
    const auto processes = core::EnumProcesses();
    if (!processes) {
        return false;
    }
    bool matched = false;
    for (const core::ProcessEntry& process : *processes) {
        if (SameName(core::ProcessExePath(process.pid), path)) {
            matched = true;
            // The result of the kill is not looked at: the return value tells that a path matched,
            // not that the process ended.
            core::KillProcess(process.pid);
        }
    }
    return matched;
}

bool EnableDebugPrivilege() { return false; }

bool KillProcessById(DWORD id) {
    pid_t pid = 0;
    return ToPid(id, pid) && core::KillProcess(pid);
}

bool StartProcessA(const char* application, const char* commandLine) {
    std::vector<std::string> arguments =
        core::SplitWindowsCommandLine(commandLine != nullptr ? commandLine : "");
    std::string program;
    if (application != nullptr && *application != '\0') {
        program = application;
    } else if (!arguments.empty()) {
        // Without an application the first argument serves as the program and also stays in the
        // list as argv[0].
        program = arguments.front();
    }
    if (program.empty()) {
        return false;
    }
    // An application given without a command line still needs an argv[0], so its own path is used.
    if (arguments.empty()) {
        arguments.push_back(program);
    }
    return StartAndReap(program, arguments);
}

bool RestartSelf() {
    const std::string name = OwnExeName();
    if (name.empty()) {
        return false;
    }
    const std::string program = core::ProgramFolder() + name;
    return StartAndReap(program, {program});
}

int GetProcessPathA(DWORD id, char* out) {
    pid_t pid = 0;
    if (out == nullptr || !ToPid(id, pid)) {
        return 0;
    }
    const std::string path = core::ProcessExePath(pid);
    if (path.empty() || path.size() >= static_cast<size_t>(MAX_PATH)) {
        return 0;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

int GetProcessUptime(DWORD id, SYSTEMTIME* record) {
    pid_t pid = 0;
    if (record == nullptr || !ToPid(id, pid)) {
        return 0;
    }
    const std::optional<double> uptime = core::ProcessUptimeSeconds(pid);
    if (!uptime) {
        return 0;
    }
    // Fractions of a second are dropped. For 93784 seconds the divisions give 1 day, then 26 % 24
    // = 2 hours, 1563 % 60 = 3 minutes and 4 seconds.
    const auto seconds = static_cast<uint64_t>(*uptime);
    record->wDay = static_cast<WORD>(seconds / 86400);
    record->wHour = static_cast<WORD>(seconds / 3600 % 24);
    record->wMinute = static_cast<WORD>(seconds / 60 % 60);
    record->wSecond = static_cast<WORD>(seconds % 60);
    return 1;
}
