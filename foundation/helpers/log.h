// The module's rolling trace log. Each module (the program and every plug-in,
// which link this library statically) has one logger that appends timestamped
// lines to its own files in the per-user Log/ folder, starts a new file past
// one megabyte and keeps the folder under the LOG.INI size limit. The
// installed LogProfile (log_profile.h) decides the name, the line and file
// name forms and whether LOG.INI is read again while the logger lives.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "foundation/helpers/log_profile.h"
#include "platform/core/win_types.h"

class CLog {
public:
    // The module's logger, created on first use with the installed profile.
    // Null when the profile is disabled, after the module's detach, and when
    // out of memory.
    static CLog* GetInstance();
    // Closes and frees the logger; a later GetInstance makes a fresh one.
    static void DestroyInstance();

    // Takes effect with the next file that is opened.
    void SetName(const char* name);

    // Appends one line when `level` reaches the LOG.INI level. Pass outside
    // texts only as arguments, never as the format.
    static void Write(CLog* logger, int level, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // Appends `text` unchanged as one line.
    void WriteText(int level, const char* text);

    // Closes the current file; the next line opens a new one. Returns 1.
    int Close();

    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

private:
    explicit CLog(const LogProfile& profile);
    ~CLog();

    void ReadSettings();
    void RereadSettingsWhenDue();
    int Open();
    void MakeFileName();
    void AppendLine(const char* text);

    const LogProfile m_profile;
    std::string m_settingsPath;
    DWORD m_settingsReadTick = 0;
    int m_sizeLimitMegabytes = 5;
    std::atomic<int> m_level{2};
    std::string m_folder;
    std::string m_fileName;
    SYSTEMTIME m_startTime{};
    SYSTEMTIME m_currentTime{};
    int m_fd = -1;
    long long m_fileSize = 0;
    std::mutex m_lock;
    std::string m_name = "unknow";
    char m_lineBuffer[10240];
    char m_formatBuffer[10240];

    static CLog* s_instance;
};
