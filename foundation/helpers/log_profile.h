// How a module's copy of the rolling log names and formats its files: each
// media-source module links this library statically and installs its
// profile when it is attached to a process, so one build of the library
// serves every variant. The program keeps the default profile.
#pragma once

#include "platform/core/win_types.h"

enum class LogLinePrefix {
    WithMilliseconds,     // "yyyy-mm-dd   hh:mm:ss mmmm  "
    WithoutMilliseconds,  // "yyyy-mm-dd   hh:mm:ss   "
};

enum class LogFileNaming {
    Usual,            // "<name>----<start>----<now>.log"
    WithHostProgram,  // "<host program>----<name>----<start>----<now>.log"
};

struct LogProfile {
    const char* name;  // the logger's name; null keeps "unknow"
    LogLinePrefix prefix;
    LogFileNaming fileNaming;
    DWORD settingsRereadMs;  // LOG.INI is read again this long after the last read; 0 reads it once
    bool disabled;           // no logger and no file at all
    bool keptAtDetach;       // the logger outlives the module's detach
};

// The program's own logger; it names itself with CLog::SetName.
constexpr LogProfile kDefaultLogProfile{nullptr, LogLinePrefix::WithMilliseconds, LogFileNaming::Usual, 0,
                                        false, false};
// The profiles of the media-source families.
constexpr LogProfile kAsfModuleLogProfile{"avsrc_asf", LogLinePrefix::WithMilliseconds, LogFileNaming::Usual, 0,
                                          false, false};
constexpr LogProfile kKrvModuleLogProfile{"avsrc_krv", LogLinePrefix::WithoutMilliseconds, LogFileNaming::Usual,
                                          0, false, false};
constexpr LogProfile kDiskModuleLogProfile{nullptr, LogLinePrefix::WithoutMilliseconds, LogFileNaming::Usual, 0,
                                           true, false};
constexpr LogProfile kRecModuleLogProfile{nullptr, LogLinePrefix::WithoutMilliseconds,
                                          LogFileNaming::WithHostProgram, 60000, false, true};

// Takes effect for the next logger CLog::GetInstance creates.
void InstallLogProfile(const LogProfile& profile);
LogProfile InstalledLogProfile();

// A module's attach installs its profile; its detach destroys the logger
// (unless the profile keeps it), after which the module logs nothing more.
// Both touch only function-local statics, so they may run before the
// module's other static objects are built or after they are gone.
void AttachModuleLog(const LogProfile& profile);
void DetachModuleLog();
// True between DetachModuleLog and the next AttachModuleLog.
bool ModuleLogDetached();

// Defines the attach and detach of the module it is written in.
#define CORVANE_MODULE_LOG_PROFILE(profile)                                           \
    __attribute__((constructor)) static void CorvaneModuleAttach() { AttachModuleLog(profile); } \
    __attribute__((destructor)) static void CorvaneModuleDetach() { DetachModuleLog(); }
