// Copies a removable drive's planned files on its own thread. Each file is
// written under a temporary name in the target folder and renamed when
// complete, never over an existing file (that one is skipped and logged);
// a failure or a cancel removes the partial file and keeps the finished
// ones. The progress is read by the GUI thread while the job runs.
//
//   state     event            next      done
//   idle      Start(pairs)     copying   worker started
//   copying   file done        copying   done count +1, next file
//   copying   Cancel           finished  partial file removed, cancelled
//   copying   write fails      finished  partial file removed, failed, logged
//   copying   last file done   finished
#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/helpers/thread_base.h"
#include "workspace/drive/drive_copy_plan.h"

class DriveCopyJob : private CThreadBase {
public:
    static constexpr size_t kChunkBytes = 1 << 20;

    struct Outcome {
        int copied = 0;
        int skipped = 0;  // the destination existed
        bool failed = false;
        bool cancelled = false;
    };

    DriveCopyJob() = default;
    // Cancels and joins first.
    ~DriveCopyJob() override;

    // False when a job is still held.
    bool Start(std::vector<DriveCopyPair> pairs);
    // Stops between chunks; the file in progress is removed.
    void Cancel();
    // Waits for the worker and releases it.
    void Join();
    bool IsFinished() const { return finished_.load(); }
    // Files handled so far and the name of the one in progress.
    int Done() const { return done_.load(); }
    int Total() const { return int(pairs_.size()); }
    QString CurrentName() const;
    // Valid once finished.
    Outcome Result() const;

    // The copy of one file as the worker runs it; exposed for the benchmark.
    // 1 copied, 0 skipped (destination exists), -1 failed, -2 cancelled.
    static int CopyOne(const DriveCopyPair& pair, const std::atomic<bool>& cancel);

private:
    DWORD Run() override;

    std::vector<DriveCopyPair> pairs_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> done_{0};
    mutable std::mutex lock_;
    QString currentName_;
    Outcome outcome_;
    bool started_ = false;
};
