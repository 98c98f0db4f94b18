// Readers of the recorders' event logs, each reporting every entry as a
// ZIDERO_EVENT_INFO to the search's callback:
//   "tarvik.log": a 32-byte head (u32 record count at 4), 48-byte records;
//   "Alarm_*.bin" / "Operate_*.bin": a 768-byte head, then 100-byte alarm or
//   32-byte operation records to the end of the file.
// A file that cannot be opened, a short head or a short record ends the
// reading of that file quietly.
#pragma once

#include <memory>

#include "media_source/zidero.h"

class CTarvikLogBase {
public:
    CTarvikLogBase(ZIDERO_EVENT_CALLBACK callback, void* user) : m_callback(callback), m_user(user) {}
    virtual ~CTarvikLogBase() = default;
    CTarvikLogBase(const CTarvikLogBase&) = delete;
    CTarvikLogBase& operator=(const CTarvikLogBase&) = delete;

    void ReadFile(const char* path);
    // The same over an open descriptor, read from its current position.
    virtual void ReadDescriptor(int fd, const char* name) = 0;
    // What each log kind does for one day; 0 when the file cannot be opened.
    virtual int ReadDay(const char* path, int year, int month, int day) = 0;

protected:
    void Report(const ZIDERO_EVENT_INFO& event);

private:
    ZIDERO_EVENT_CALLBACK m_callback;
    void* m_user;
};

class CTarvikFenwaLog : public CTarvikLogBase {
public:
    using CTarvikLogBase::CTarvikLogBase;
    // The head's record count bounds the loop; it never sizes an allocation.
    void ReadDescriptor(int fd, const char* name) override;
    // Reports only the records of that day; the result of closing the file.
    int ReadDay(const char* path, int year, int month, int day) override;

private:
    void ReadRecords(int fd, const SYSTEMTIME* day);
};

class CTarvikSkeltLog : public CTarvikLogBase {
public:
    using CTarvikLogBase::CTarvikLogBase;
    // Alarm or operation records by the file's own name (`name`, without its
    // folder): it contains "Alarm_" or "Operate_", in any case.
    void ReadDescriptor(int fd, const char* name) override;
    // Reads the file's 36-byte records to its end and reports nothing; the
    // result of closing the file.
    int ReadDay(const char* path, int year, int month, int day) override;
};

// The reader for a log's file name: "tarvik.log" exactly, or a name with
// ".bin" and "Alarm_" or "Operate_"; null for any other.
class CTarvikLogFactory {
public:
    static std::unique_ptr<CTarvikLogBase> CreateLog(const char* name, ZIDERO_EVENT_CALLBACK callback = nullptr,
                                                     void* user = nullptr);
};

// The event search of one folder (with its trailing separator): its
// "tarvik.log" alone when it has one; otherwise its alarm and operation logs
// and then those of the folder above it.
void SearchRecorderLogs(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback);
