/*
 * Runs one conversion out of the player's shared segment and turns its outcome into an exit code.
 * RunConverter ties the process to its parent, resolves the arguments to a place in the segment,
 * then takes the secrets from standard input and the task from the slot. Convert drives the engine
 * with them: the engine's callback writes into a JobState, while the main thread polls that state,
 * posts progress through Converter and asks it whether to abort. The end report goes out only
 * after Convert has returned, when the engine handle is closed.
 */
#include "outside/tarvikconvert/program/converter_run.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/helpers/log.h"
#include "outside/tarvikconvert/include/convert_mapping.h"
#include "outside/tarvikconvert/include/convert_reports.h"
#include "outside/tarvikconvert/include/convert_task.h"
#include "outside/tarvikconvert/include/converter_arguments.h"
#include "outside/tarvikconvert/include/converter_secrets.h"
#include "outside/tarvikconvert/program/player_lifetime.h"
#include "outside/zentho/include/avplay.h"
#include "platform/core/child_process.h"
#include "platform/core/shared_memory.h"

namespace {

// Longest wait, in milliseconds, before a loop looks at the abort conditions again; nothing else
// wakes the loops when the in-use word is cleared.
constexpr int kCheckMs = 100;

// What the engine's callback last told, kept for the main thread.
struct JobState {
    std::mutex mutex;
    std::condition_variable changed;
    // -1 means that no position has been told yet; PostProgress drops it.
    std::atomic<int> position{-1};
    std::atomic<bool> ended{false};
    std::atomic<int> result{1};

    // State 1 carries the end, where value 0 is success and any other value is folded into 1.
    // Every other state is taken as a position.
    static void Callback(int state, int value, void* context) {
        auto* job = static_cast<JobState*>(context);
        if (state == 1) {
            // Stored before `ended`: the main loop reads the result only after it has seen `ended`
            // true, so it gets the final value.
            job->result.store(value == 0 ? 0 : 1);
            job->ended.store(true);
        } else {
            job->position.store(value);
        }
        std::lock_guard lock(job->mutex);
        job->changed.notify_all();
    }
};

class Converter {
public:
    Converter(ConverterPlace place, int parentFd) : place_(place), parentFd_(parentFd) {}

    // Any one sign is enough. The parent id is compared with 1 only when no process descriptor
    // could be opened.
    bool ShouldAbort() const {
        return PlayerEndedTheRun() || SlotInUse(*place_.task) == 0 ||
               (parentFd_ >= 0 && core::PidFdEnded(parentFd_, 0)) || (parentFd_ < 0 && getppid() == 1);
    }

    // Posts the end once the player has taken the previous report; false
    // when the run must abort instead.
    bool PostEnd(int result) {
        // A post is refused while the previous report is still untaken, so each wait is followed
        // by a new try. Without the abort check, a player that never acknowledges would keep the
        // converter here.
        while (!PostReport(*place_.status, 1, result, 1)) {
            if (ShouldAbort()) return false;
            WaitReportTaken(*place_.status, kCheckMs);
        }
        RingDoorbell(*place_.header);
        return true;
    }

    // Posts progress only when the slot is free: the job is never held up.
    void PostProgress(int position) {
        if (position < 0 || position == lastPosted_) return;
        if (PostReport(*place_.status, 0, position, 0)) {
            // Moves only on a successful post, so a refused position is tried again on the next
            // pass unless a newer one has replaced it.
            lastPosted_ = position;
            RingDoorbell(*place_.header);
        }
    }

private:
    ConverterPlace place_;
    int parentFd_;
    int lastPosted_ = -1;
};

// Turns the sound channel's number into its position in the task: channels {2, 5, 7} with sound
// channel 5 give 1. The result is -1 when that channel is not converted.
int SoundIndexOf(const ConvertTask& task) {
    for (size_t i = 0; i < task.channels.size(); ++i)
        if (task.channels[i] == task.soundChannel) return static_cast<int>(i);
    return -1;
}

int Convert(Converter& converter, const ConverterPlace& place, const ConvertTask& task, ConverterSecrets& secrets) {
    PlayOpenParam param{};
    // The engine gets a private copy, which the other side cannot change during the open. The
    // forced NUL keeps the module name inside its field whatever the segment held.
    std::memcpy(&param, place.header->openParam, sizeof param);
    param.moduleName[sizeof param.moduleName - 1] = '\0';
    char paths[16][260] = {};
    int channels[16] = {};
    for (size_t i = 0; i < task.paths.size(); ++i) {
        // Stays in bounds because ReadTask accepts at most 16 paths, each fitting 260 bytes with
        // its NUL.
        std::memcpy(paths[i], task.paths[i].c_str(), task.paths[i].size() + 1);
        channels[i] = task.channels[i];
    }
    const int count = static_cast<int>(task.paths.size());
    int widths[16] = {};
    int heights[16] = {};
    int handle = 0;
    const int opened = AVPLAY_OpenConvert(
        &param, paths, channels, count, count > 1 ? 1 : 0, SoundIndexOf(task),
        secrets.keys.empty() ? nullptr : reinterpret_cast<const ZIDERO_KEY*>(secrets.keys.data()),
        static_cast<int>(secrets.keys.size()), widths, heights, place.header->maxIFrame, &handle);
    // The name is needed again once a handle exists, so a copy outlives the wipe. The wipe runs
    // whether or not the open succeeded.
    const std::string userName = secrets.userName;
    secrets.Wipe();
    if (opened != 0) {
        // The reader that refused a file names the reason in its own log.
        std::string files;
        for (const std::string& path : task.paths) files += (files.empty() ? "" : ", ") + path;
        CLog::Write(CLog::GetInstance(), 2, "the engine refused the task (status %d): %s", opened, files.c_str());
        return kConverterFailed;
    }
    if (!userName.empty()) AVPLAY_SetConvertUserName(handle, userName.c_str());

    // The header's flags are per channel, the engine's per position.
    int flags[8] = {};
    bool flagged = false;
    for (int i = 0; i < count && i < 8; ++i) {
        // With channels {3, 0}, flags[0] takes videoFlags[3] and flags[1] takes videoFlags[0].
        flags[i] = place.header->videoFlags[task.channels[i]];
        flagged = flagged || flags[i] != 0;
    }
    if (flagged)
        AVPLAY_SetConvertVideoParam(flags, handle, place.header->hue, place.header->saturation,
                                    place.header->brightness, place.header->contrast);

    // The engine holds a pointer to this local, so every return below closes the handle first.
    JobState job;
    AVPLAY_SetConvertCallBack(handle, &job, &JobState::Callback);
    // AVPLAY_StartConvert refuses a negative limit, so a negative header value becomes 0 instead
    // of failing the task.
    const int frameGap = place.header->frameGapLimit < 0 ? 0 : place.header->frameGapLimit;
    // Has to precede the start: a SIGTERM arriving between the two would otherwise end the process
    // with an output already open.
    ConversionStarting();
    if (AVPLAY_StartConvert(handle, task.startMs, task.endMs, task.output.c_str(), frameGap,
                            place.header->descriptionFile != 0 ? 1 : 0) != 0) {
        AVPLAY_CloseConvert(handle);
        CLog::Write(CLog::GetInstance(), 2, "the conversion into %s could not start", task.output.c_str());
        return kConverterFailed;
    }
    while (!job.ended.load()) {
        if (converter.ShouldAbort()) {
            // The engine removes its temporary file; the slot is the player's again.
            AVPLAY_StopConvert(handle);
            AVPLAY_CloseConvert(handle);
            CLog::Write(CLog::GetInstance(), 2, "the conversion into %s was stopped", task.output.c_str());
            return kConverterAborted;
        }
        converter.PostProgress(job.position.load());
        std::unique_lock lock(job.mutex);
        // A notification sent just before this wait begins is not seen; the time limit bounds that
        // delay to 100 ms.
        job.changed.wait_for(lock, std::chrono::milliseconds(kCheckMs));
    }
    AVPLAY_CloseConvert(handle);
    return job.result.load() == 0 ? kConverterSucceeded : kConverterFailed;
}

}  // namespace

int RunConverter(const std::vector<std::string>& argv) {
    CLog* log = CLog::GetInstance();
    if (log != nullptr) log->SetName(kConverterProgramName);
    if (!TieToPlayer()) {
        CLog::Write(CLog::GetInstance(), 2, "%s", "the player is gone");
        return kConverterAborted;
    }
    const auto arguments = ParseConverterArguments(argv);
    if (!arguments) {
        CLog::Write(CLog::GetInstance(), 2, "%s", "bad command line");
        return kConverterBadArguments;
    }
    auto segment = core::SharedMemory::Open(arguments->segmentName);
    if (!segment) {
        CLog::Write(CLog::GetInstance(), 2, "segment %s cannot be opened", arguments->segmentName.c_str());
        return kConverterBadArguments;
    }
    const auto place = LocateConverterPlace(segment->Data(), segment->Size(), *arguments);
    if (!place) {
        CLog::Write(CLog::GetInstance(), 2, "%s", "the offsets do not name a place of the segment");
        return kConverterBadArguments;
    }

    // A negative descriptor does not end the run, since ShouldAbort then watches the parent id.
    const int parentFd = core::OpenPidFd(getppid());
    Converter converter(*place, parentFd);

    // Absent or malformed secrets count as none, so a task that needs no key can still run.
    auto secrets = ReadConverterSecrets(STDIN_FILENO).value_or(ConverterSecrets{});
    int result = kConverterFailed;
    if (const auto task = ReadTask(*place->task)) {
        // The converter plays no sound; the engine needs no device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AVPLAY_Initialize();
        result = Convert(converter, *place, *task, secrets);
    } else {
        secrets.Wipe();
        CLog::Write(CLog::GetInstance(), 2, "place %d holds a bad task", place->place);
    }
    // An aborted run posts no end, and an abort while posting the end yields the same exit code.
    if (result == kConverterAborted || !converter.PostEnd(result)) return kConverterAborted;
    CLog::Write(CLog::GetInstance(), 2, "place %d ended with %d", place->place, result);
    return result;
}
