// The utility library's own trace log, apart from the helper library's
// rolling CLog. A logger writes only after Init (or the constructor that
// takes a folder): lines go to "<folder><program>/<name>_<time>.txt" in the
// ANSI code page, each also echoed to the standard output, and a file that
// passes about ten megabytes is followed by a new one. xFuncTracker traces a
// function's entry and exit through the process's instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/xlib/x_critical_section.h"
#include "foundation/xlib/x_single_instance.h"

class xFileLog : public xSingleInstance<xFileLog> {
public:
    // No file: every output call returns without writing.
    xFileLog();
    // Init(folder, name).
    xFileLog(const std::wstring& folder, const std::wstring& name);
    // Writes the Ends banner when a file is open, then closes it.
    ~xFileLog() override;
    xFileLog(const xFileLog&) = delete;
    xFileLog& operator=(const xFileLog&) = delete;

    // Reads the level from LOG.INI in the config folder ([LOG] LEVEL, default
    // 1); an empty folder means the per-user state folder's "Log/". Deletes
    // this logger's own files there that are more than 3 days old, opens
    // (appending) a file named after the current second and writes the
    // Begins banner. A file already over the size limit is emptied. Without
    // a file afterwards the logger stays silent.
    void Init(const std::wstring& folder, const std::wstring& name);
    // "<folder><program without extension>/<name without extension>_
    // yyyy-mm-dd_hh_mi_ss.txt" of the current local time; the program's
    // subfolder is created when missing.
    std::wstring MakeFileName();
    // DeleteOldFiles on `folder` for ".txt" files whose names hold
    // `namePart`, subfolders included; folders that become empty are removed.
    static void DeleteOldLogs(const std::wstring& folder, const std::wstring& namePart,
                              int32_t days);

    // The function, the file-name part of `sourcePath` and the line of the
    // latest call traced.
    void SetContext(const char* function, const char* sourcePath, int line);

    // Lines are dropped when `level` is below the logger's level. WriteW
    // writes "[time][tid][source,line] text" and ends the line with CR LF
    // unless the text does; the others write "[time][tid] text" CR LF. Texts
    // are formatted printf-style (wide arguments of wide formats as %ls) and
    // cut at 10,240 characters.
    void WriteW(int level, const char* sourcePath, int line, const wchar_t* format, ...);
    void WriteA(int level, const char* sourcePath, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // Whatever the level.
    void PrintA(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintW(const wchar_t* format, ...);
    void PrintText(const std::wstring& text);

    // The bytes as they are, no prefix, not echoed.
    void WriteRaw(const void* data, size_t length);
    // Each byte as "%02X ", then "\n".
    void WriteHex(const void* data, size_t length);
    void WriteNewLine();

    // The open file's path; "" while none is open.
    std::wstring GetFilePath();

    // Tests only: the size past which a file is followed by a new one (and
    // over which Init empties it); 0 restores the real limit.
    void SetSizeLimitForTesting(int64_t bytes);

private:
    void WriteLine(const std::string& prefix, const std::string& text, bool endLine);
    void WriteEchoed(const std::string& bytes);
    void RollOver();
    void CloseFile();

    xCriticalSection lock_;
    FILE* file_ = nullptr;
    std::wstring filePath_;
    std::string function_ = "NA";
    std::string sourceFile_;
    int line_ = 0;
    std::string programName_;
    std::wstring folder_;
    std::wstring name_;
    int level_ = 1;
    int64_t sizeLimit_;
};

class xFuncTracker {
public:
    // Active when `level` is at least `threshold`: sets the logger's context
    // and writes "<function> Enter".
    xFuncTracker(const char* sourcePath, int line, const char* function, int threshold, int level);
    // "<function> Leave" when active.
    virtual ~xFuncTracker();
    xFuncTracker(const xFuncTracker&) = delete;
    xFuncTracker& operator=(const xFuncTracker&) = delete;

    // "<function> => <value>" when active.
    void LogResult(int value);

private:
    std::string function_;
    bool active_;
};

// Accepts a trace line and writes nothing.
void SlowLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
