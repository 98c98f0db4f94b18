// Hands a batch's groups to TarvikConvert processes, at most N at once,
// through one private shared segment, and turns their reports into events
// for the batch dialog. Qt-free: the dialog gives it a snapshot of the list
// taken on its window thread, and the scheduler's thread reads only that.
// Events run on the scheduler's thread (or the caller of PollStatus) and must
// only post to the window.
//
//   state    | event                                | next     | done
//   idle     | Start                                | handing  | earlier thread joined, statuses cleared
//   handing  | free place, group with checked rows  | handing  | slot written, converter started (failed start: end {1,1})
//   handing  | group without checked rows           | handing  | skipped event (counts as finished)
//   handing  | every group handed out               | draining | lastHandedOut event
//   draining | every place free                     | idle     | thread ends
//   any      | Stop                                 | stopping | in-use words 0, converters woken; Stop waits at most 1 s
//   stopping | converters gone                      | idle     | 2 s, SIGTERM, 2 s, SIGKILL; killed ones' partial files removed
//
// A place is freed by a done report, or when its converter has exited without
// one ({1, 1} for its group, its partial file removed; the output never).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "outside/tarvikconvert/include/convert_task.h"
#include "outside/tarvikconvert/include/converter_secrets.h"
#include "platform/core/child_process.h"
#include "platform/core/shared_memory.h"

// One group's task as the window thread read it from the list.
struct BatchGroup {
    int key = 0;
    bool hasCheckedRow = false;
    ConvertTask task;
};

// The header's values for every task of the batch.
struct BatchHeaderValues {
    bool videoConvert = false;
    int videoFlags[8] = {};
    int saturation = 0;
    int hue = 0;
    int brightness = 0;
    int contrast = 0;
    int maxIFrame = 250;
    int frameGapLimit = 0;  // a negative setting is written as 0
    uint8_t openParam[48] = {};
    int descriptionFile = 0;
};

struct BatchSnapshot {
    std::vector<BatchGroup> groups;  // ascending key
    BatchHeaderValues header;
    ConverterSecrets secrets;
};

struct ConvertSchedulerEvents {
    std::function<void(int key)> taskStarted;
    std::function<void(int key, int state, int value)> report;
    std::function<void(int key)> skipped;
    std::function<void()> lastHandedOut;
};

class ConvertScheduler {
public:
    ConvertScheduler(std::string converterPath, int places);
    ~ConvertScheduler();
    ConvertScheduler(const ConvertScheduler&) = delete;
    ConvertScheduler& operator=(const ConvertScheduler&) = delete;

    // A new segment "/CorvanePlayer-convert-<pid>-<n>" (this user's stale ones
    // swept first), every in-use word 0. False when it cannot be made.
    bool MapSharedMemory();
    void UnmapSharedMemory();
    const std::string& SegmentName() const { return segmentName_; }
    int Places() const { return places_; }

    void SetSlotInUse(int place, int value);
    // The first place below n that is free; -1 when none is or there is no segment.
    int FindFreeSlot(int n);

    // Joins an earlier batch's thread, then starts handing out `snapshot`.
    // False (nothing started) without a segment.
    bool Start(BatchSnapshot snapshot, ConvertSchedulerEvents events);
    // Ends the batch: no task starts after it, every converter is told to
    // stop; returns once the thread has ended or after 1 s.
    void Stop();
    // Reads the places' reports; serialised with the thread's own polls.
    void PollStatus(int n);
    bool Running() const { return threadRunning_.load(); }

private:
    struct Place {
        std::optional<core::ChildProcess> child;
        // Index into the snapshot; -1 when free. Atomic: FindFreeSlot reads it
        // from other threads without the poll lock.
        std::atomic<int> group{-1};
    };

    void Run();
    void StartTask(int place, size_t group);
    void EndPlace(int place, int state, int value, bool report);
    void EndConverters();
    void Join();

    const std::string converterPath_;
    const int places_;
    std::string segmentName_;
    std::optional<core::SharedMemory> segment_;

    BatchSnapshot snapshot_;
    ConvertSchedulerEvents events_;
    std::vector<Place> placeState_;
    std::mutex taskLock_;
    std::mutex pollLock_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> threadRunning_{false};
    std::mutex doneLock_;
    std::condition_variable done_;
    std::thread thread_;
};
