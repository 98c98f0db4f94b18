/*
 * Runs a batch of conversions in child processes that share one memory segment with this process.
 * Run is the scheduler's thread: each pass polls the places, then hands the next group to a free
 * place through StartTask, or sleeps on the doorbell. PollStatus turns reports and exits into
 * events and frees places through EndPlace. taskLock_ orders task starts against Stop, and
 * pollLock_ guards the places' children and groups; where both are held, taskLock_ is taken first.
 * MapSharedMemory has to succeed before Start, and the segment outlives the thread.
 */
#include "tools/convert/convert_scheduler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "outside/tarvikconvert/include/convert_mapping.h"
#include "outside/tarvikconvert/include/convert_reports.h"
#include "outside/tarvikconvert/include/converter_arguments.h"
#include "outside/zentho/include/output_names.h"
#include "platform/core/atomic_file.h"
#include "platform/core/fd_io.h"

namespace {

constexpr char kSegmentPrefix[] = "CorvanePlayer-convert-";
// The longest sleep between two polls. It bounds how late a converter that died without ringing
// the doorbell is noticed.
constexpr int kPassMs = 1000;
constexpr int kGraceMs = 2000;
constexpr int kReapMs = 5000;

// The view is dereferenced unchecked, so the segment must exist and `places` must be the count it
// was sized for.
ConvertSlots SlotsOf(core::SharedMemory& segment, int places) {
    return *ViewConvertSlots(segment.Data(), segment.Size(), places);
}

// Runs for every task, always with the same batch values. Without video conversion the flags and
// colour fields are left as they are.
void FillHeader(ConvertShmHeader& header, const BatchHeaderValues& values) {
    std::memcpy(header.openParam, values.openParam, sizeof header.openParam);
    header.maxIFrame = values.maxIFrame;
    header.frameGapLimit = values.frameGapLimit < 0 ? 0 : values.frameGapLimit;
    header.descriptionFile = values.descriptionFile != 0 ? 1 : 0;
    if (!values.videoConvert) return;
    // The header has 16 flags and the batch 8, so the upper half is zeroed.
    for (int channel = 0; channel < 16; ++channel) header.videoFlags[channel] = channel < 8 ? values.videoFlags[channel] : 0;
    header.saturation = values.saturation;
    header.hue = values.hue;
    header.brightness = values.brightness;
    header.contrast = values.contrast;
}

// What a converter that died leaves beside its group's output: the engine's
// partial file and its description's, and the hidden partial a module's
// writer makes of the former. The output itself is never touched.
void RemoveConverterLeftovers(const std::string& output) {
    const std::string partial = TemporaryOutputPath(output);
    unlink(partial.c_str());
    core::RemoveTemporariesBeside(partial);
    unlink(TemporaryOutputPath(DescriptionPathOf(output)).c_str());
}

}  // namespace

// A Place holds an atomic and cannot be moved, so the vector gets its final size here. It is sized
// from places_, which is declared, and so initialised, before it.
ConvertScheduler::ConvertScheduler(std::string converterPath, int places)
    : converterPath_(std::move(converterPath)), places_(places < 1 ? 1 : places), placeState_(places_) {}

ConvertScheduler::~ConvertScheduler() { UnmapSharedMemory(); }

bool ConvertScheduler::MapSharedMemory() {
    UnmapSharedMemory();
    static std::atomic<int> counter{0};
    core::SweepStaleSharedMemory(kSegmentPrefix);
    // The process id separates running players and the counter separates the mappings of one
    // player.
    segmentName_ = "/" + std::string(kSegmentPrefix) + std::to_string(getpid()) + "-" + std::to_string(++counter);
    segment_ = core::SharedMemory::Create(segmentName_, ConvertMappingSize(places_));
    if (!segment_) {
        segmentName_.clear();
        return false;
    }
    for (int place = 0; place < places_; ++place) SetSlotInUse(place, 0);
    return true;
}

// The thread works in the segment, so it is stopped and joined before the mapping goes. Stop gives
// up after 1 s but Join does not: EndConverters alone may wait 2 + 2 + 5 s.
void ConvertScheduler::UnmapSharedMemory() {
    Stop();
    Join();
    if (!segment_) return;
    core::SharedMemory::Unlink(segmentName_);
    segment_.reset();
    segmentName_.clear();
}

void ConvertScheduler::SetSlotInUse(int place, int value) {
    if (segment_ && place >= 0 && place < places_) ::SetSlotInUse(SlotsOf(*segment_, places_).tasks[place], value);
}

int ConvertScheduler::FindFreeSlot(int n) {
    if (!segment_) return -1;
    auto shared = SlotsOf(*segment_, places_);
    // Both tests are needed: Stop zeroes the in-use words while converters still run, and only the
    // group index then shows that the place is taken.
    for (int place = 0; place < n && place < places_; ++place)
        if (SlotInUse(shared.tasks[place]) == 0 && placeState_[place].group < 0) return place;
    return -1;
}

bool ConvertScheduler::Start(BatchSnapshot snapshot, ConvertSchedulerEvents events) {
    // The earlier thread may still be reading snapshot_ and events_, so it has to end before they
    // are replaced and stop_ is cleared.
    Join();
    if (!segment_) return false;
    snapshot_ = std::move(snapshot);
    events_ = std::move(events);
    stop_ = false;
    threadRunning_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void ConvertScheduler::Stop() {
    stop_ = true;
    if (segment_) {
        auto shared = SlotsOf(*segment_, places_);
        {
            // Run tests stop_ again under this lock before it starts a task. A task is therefore
            // either started before this loop and stopped by it, or not started at all.
            std::lock_guard lock(taskLock_);
            for (int place = 0; place < places_; ++place) {
                ::SetSlotInUse(shared.tasks[place], 0);
                WakeConverter(shared.statuses[place]);
            }
        }
        // Gets Run out of its doorbell wait without the rest of kPassMs.
        RingDoorbell(*shared.header);
    }
    std::unique_lock lock(doneLock_);
    done_.wait_for(lock, std::chrono::seconds(1), [this] { return !threadRunning_.load(); });
}

void ConvertScheduler::Join() {
    if (thread_.joinable()) thread_.join();
}

void ConvertScheduler::Run() {
    auto shared = SlotsOf(*segment_, places_);
    size_t next = 0;
    bool announced = false;
    while (!stop_) {
        // Read before the poll and passed to the waits below, so that a ring arriving during this
        // pass is not slept through.
        const int32_t seen = DoorbellCount(*shared.header);
        PollStatus(places_);
        if (next >= snapshot_.groups.size()) {
            if (!announced) {
                announced = true;
                if (events_.lastHandedOut) events_.lastHandedOut();
            }
            bool busy = false;
            {
                std::lock_guard lock(pollLock_);
                for (const Place& place : placeState_) busy = busy || place.group >= 0;
            }
            // With all groups handed out, the loop goes on polling until the last place is free.
            if (!busy) break;
            WaitDoorbell(*shared.header, seen, kPassMs);
            continue;
        }
        if (!snapshot_.groups[next].hasCheckedRow) {
            if (events_.skipped) events_.skipped(snapshot_.groups[next].key);
            ++next;
            continue;
        }
        int place = -1;
        {
            std::lock_guard lock(taskLock_);
            if (stop_) break;
            {
                std::lock_guard pollLock(pollLock_);
                place = FindFreeSlot(places_);
            }
            // The index moves on even when the start fails: that group has had its {1, 1} report
            // and is not tried again.
            if (place >= 0) StartTask(place, next++);
        }
        if (place < 0) WaitDoorbell(*shared.header, seen, kPassMs);
    }
    if (stop_) EndConverters();
    // The thread's end is the first point where no further converter can need the secrets.
    snapshot_.secrets.Wipe();
    {
        // Changed under the lock so that Stop cannot miss the notification between testing the
        // flag and going to sleep.
        std::lock_guard lock(doneLock_);
        threadRunning_ = false;
    }
    done_.notify_all();
}

// Called with taskLock_ held. A failure before the converter runs frees the place and reports {1,
// 1}, so the group still gets an end.
void ConvertScheduler::StartTask(int place, size_t group) {
    auto shared = SlotsOf(*segment_, places_);
    const BatchGroup& entry = snapshot_.groups[group];
    ::SetSlotInUse(shared.tasks[place], 1);
    if (entry.task.output.empty() || !WriteTask(shared.tasks[place], entry.task)) {
        ::SetSlotInUse(shared.tasks[place], 0);
        if (events_.report) events_.report(entry.key, 1, 1);
        return;
    }
    FillHeader(*shared.header, snapshot_.header);
    // The context is the index plus one: group 0 is written as 1. PollStatus compares it with the
    // place's group before passing a report on.
    ResetStatus(shared.statuses[place], static_cast<int32_t>(group + 1));
    if (events_.taskStarted) events_.taskStarted(entry.key);

    // The secrets go through the converter's standard input only: a socket,
    // so that a converter gone before it read them cannot raise SIGPIPE here.
    std::optional<core::ChildProcess> child;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
        // ends[0] becomes the converter's standard input, so its sending side is not needed.
        shutdown(ends[0], SHUT_WR);
        child = core::ChildProcess::Start(converterPath_, FormatConverterArguments(segmentName_, places_, place),
                                          ends[0]);
        // With this copy closed, the converter holds the only reading end, and sending to one that
        // has exited fails instead of waiting.
        close(ends[0]);
        if (auto bytes = EncodeConverterSecrets(snapshot_.secrets)) {
            if (child) core::SendAll(ends[1], bytes->data(), bytes->size());
            explicit_bzero(bytes->data(), bytes->size());
        }
        // Ends the converter's input after the secrets.
        close(ends[1]);
    }
    if (!child) {
        ::SetSlotInUse(shared.tasks[place], 0);
        if (events_.report) events_.report(entry.key, 1, 1);
        return;
    }
    // PollStatus skips a place until its group is set, so a report made before this point stays in
    // the slot for a later poll.
    std::lock_guard lock(pollLock_);
    placeState_[place].child = std::move(child);
    placeState_[place].group = static_cast<int>(group);
}

// Called with pollLock_ held and a group in the place. The converter is waited for, and killed
// after kReapMs, before the in-use word is cleared, so the next task does not share the slot with
// it.
void ConvertScheduler::EndPlace(int place, int state, int value, bool report) {
    Place& entry = placeState_[place];
    const BatchGroup& group = snapshot_.groups[entry.group];
    if (entry.child && !entry.child->WaitExit(kReapMs)) {
        entry.child->Signal(SIGKILL);
        entry.child->WaitExit(kReapMs);
    }
    entry.child.reset();
    entry.group = -1;
    ::SetSlotInUse(SlotsOf(*segment_, places_).tasks[place], 0);
    if (report && events_.report) events_.report(group.key, state, value);
}

void ConvertScheduler::PollStatus(int n) {
    std::lock_guard lock(pollLock_);
    if (!segment_) return;
    auto shared = SlotsOf(*segment_, places_);
    for (int place = 0; place < n && place < places_; ++place) {
        Place& entry = placeState_[place];
        if (entry.group < 0) continue;
        auto report = TakeReport(shared.statuses[place]);
        // Converters report before they exit: an exited one's slot is read once more.
        if (!report && entry.child && entry.child->TryReap()) report = TakeReport(shared.statuses[place]);
        if (report) {
            const bool ours = report->context == entry.group + 1;
            // Taken now because EndPlace sets the place's group to -1. EndPlace is told not to
            // report, as the event follows the acknowledgement.
            const int key = snapshot_.groups[entry.group].key;
            if (report->done == 1) EndPlace(place, report->state, report->value, false);
            AckReport(shared.statuses[place]);
            if (ours && events_.report) events_.report(key, report->state, report->value);
            continue;
        }
        // The converter has exited and its slot held no report even on the second look, so the
        // group ends as {1, 1}.
        if (entry.child && entry.child->Reaped()) {
            RemoveConverterLeftovers(snapshot_.groups[entry.group].task.output);
            EndPlace(place, 1, 1, true);
        }
    }
}

void ConvertScheduler::EndConverters() {
    std::lock_guard lock(pollLock_);
    // One deadline covers all converters: three slow ones share the 2 s instead of taking 6. Once
    // it has passed, the rest are asked with a wait of 0.
    const auto waitAll = [this](int milliseconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (Place& entry : placeState_) {
            if (!entry.child) continue;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            entry.child->WaitExit(left.count() > 0 ? static_cast<int>(left.count()) : 0);
        }
    };
    const auto signalAll = [this](int signal) {
        for (Place& entry : placeState_)
            if (entry.child && !entry.child->Reaped()) entry.child->Signal(signal);
    };
    // The first wait sends no signal, since Stop has already cleared the in-use words and woken
    // the converters.
    waitAll(kGraceMs);
    signalAll(SIGTERM);
    waitAll(kGraceMs);
    signalAll(SIGKILL);
    waitAll(kReapMs);
    for (Place& entry : placeState_) {
        // A killed converter may have written its partial file until the end.
        if (entry.child && entry.child->Reaped() && entry.group >= 0) {
            const int status = *entry.child->Status();
            // Only a converter ended by a signal has its partial files removed here; one that
            // exited by itself is left to its own cleanup.
            if (WIFSIGNALED(status)) RemoveConverterLeftovers(snapshot_.groups[entry.group].task.output);
        }
        entry.child.reset();
        entry.group = -1;
    }
    auto shared = SlotsOf(*segment_, places_);
    for (int place = 0; place < places_; ++place) ::SetSlotInUse(shared.tasks[place], 0);
}
