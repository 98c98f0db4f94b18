// The main window's open worker: runs one open of a file or folder at a time
// on its own thread and hands the OpenResult to the owner by posting. Of one
// run the owner receives, in this order, WM_PLAYER_SEARCHED (a full open
// whose searches ran), WM_PLAYER_EVENTS_READY and WM_PLAYER_OPEN_DONE, each
// with the run number in wParam; the first of them carries the OpenResult
// as its payload. A stopped run posts nothing more, and the owner drops what
// it posted before by its run number (IsCurrent), so only the latest open's
// lists arrive. Start, Stop and IsCurrent belong to the owner's (GUI)
// thread; the worker waits on it only through the password prompt, which
// ends on the stop event.
//
// | state   | event                | next    | done                                   |
// |---------|----------------------|---------|----------------------------------------|
// | idle    | StartFolder/StartFile | running | new run number, the steps on the thread |
// | running | steps end            | ended   | the run's messages posted              |
// | running | Stop                 | idle    | stop event set, joined, number cleared |
// | ended   | Stop or Start        | idle    | joined (Start then runs anew)          |
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

#include "foundation/helpers/thread_base.h"
#include "platform/gui/app_message.h"
#include "workspace/open/open_result.h"

class OpenWorker {
public:
    explicit OpenWorker(MessageTarget owner);
    // Stops a running open.
    ~OpenWorker();
    OpenWorker(const OpenWorker&) = delete;
    OpenWorker& operator=(const OpenWorker&) = delete;

    // Stops the previous run, then opens `folder` (flag 1 full, 0 one day of
    // the calendar) starting from `seed` (OpenSeed). Returns the new run
    // number, 0 when the thread could not start.
    uint64_t StartFolder(const QString& folder, int flag, OpenResult seed);
    // The same for one file; flag 0 only leaves WM_PLAYER_SEARCHED out.
    uint64_t StartFile(const QString& path, int flag, OpenResult seed);
    // Signals and joins, waiting only for the engine call in progress (a
    // password prompt on screen closes as cancelled). No-op when idle.
    void Stop();

    // The number of the run being handled (0 after Stop), and whether a
    // message's wParam is that number.
    uint64_t CurrentId() const { return currentId_.load(); }
    bool IsCurrent(WPARAM id) const { return id != 0 && id == currentId_.load(); }
    // The run waits for the user's password.
    bool IsAskingPassword() const { return asking_.load(); }

private:
    enum class Kind { Folder, File };

    uint64_t Start(Kind kind, const QString& path, int flag, OpenResult seed);
    static DWORD ThreadProc(void* self);
    void Run();
    void Post(UINT message, std::unique_ptr<OpenResult>& result);

    MessageTarget owner_;
    CThreadBase thread_;
    std::atomic<uint64_t> currentId_{0};
    std::atomic<bool> asking_{false};
    uint64_t lastId_ = 0;
    // The request of the run; written before the thread starts.
    Kind kind_ = Kind::Folder;
    QString path_;
    int flag_ = 1;
    uint64_t runId_ = 0;
    OpenResult seed_;
};
