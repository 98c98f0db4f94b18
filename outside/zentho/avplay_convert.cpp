// The conversion calls of the C interface: arguments checked, then the job
// of the handle, with the modules held loaded for the call.
#include <string>

#include "outside/zentho/call_paths.h"
#include "outside/zentho/convert/convert_jobs.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/job_calls.h"
#include "outside/zentho/media/colour_tables.h"

using zentho::ConvertJob;
using zentho::Guarded;

namespace {

// body(job) for a known conversion handle; `failure` for any other.
template <typename Body>
int OnJob(const char* call, int handle, int failure, Body body) {
    return zentho::OnJob(zentho::ConvertJobs(), call, handle, failure, body);
}

}  // namespace

// On success the result is 0 and *handle is set; on any failure *handle keeps its old value,
// though widths and heights may already have been written.
int AVPLAY_OpenConvert(const PlayOpenParam* param, const char paths[16][260], const int channels[16], int count,
                       int /*multiChannel: informational*/, int soundIndex, const ZIDERO_KEY* keys, int keyCount,
                       int widths[16], int heights[16], int maxIFrame, int* handle) {
    return Guarded(nullptr, "AVPLAY_OpenConvert", 1, [&] {
        // GroupArgumentsValid covers the inputs; the three output pointers are tested here because
        // they are written later.
        if (!zentho::GroupArgumentsValid(param, paths, channels, count, keys, keyCount) || !widths || !heights ||
            !handle)
            return 1;
        return zentho::WithNamedModule(*param, [&](zentho::LoadedModule& module) {
            const zentho::ConvertOpenRequest request =
                zentho::MakeConvertOpenRequest(paths, channels, count, soundIndex, keys, keyCount, maxIFrame);
            std::shared_ptr<ConvertJob> job;
            const int status = ConvertJob::Open(module, request, widths, heights, job);
            // The status of the open is passed on as it is, so a caller can log which refusal it
            // was.
            if (status != 0) return status;
            // 0 is never a valid handle: it means the job was not registered, and the local
            // pointer then lets go of it on return.
            const int id = zentho::ConvertJobs().Add(job);
            if (id == 0) return 1;
            *handle = id;
            return 0;
        });
    });
}

int AVPLAY_SetConvertToolTip(int handle, const char* text) {
    // The text has to pass the same test as a path, even though it names no file.
    if (!zentho::PathFits(text)) return 1;
    return OnJob("AVPLAY_SetConvertToolTip", handle, 1, [&](ConvertJob& job) {
        job.SetToolTip(text);
        return 0;
    });
}

int AVPLAY_SetConvertUserName(int handle, const char* text) {
    if (!zentho::PathFits(text)) return 1;
    return OnJob("AVPLAY_SetConvertUserName", handle, 1, [&](ConvertJob& job) {
        job.SetUserName(text);
        return 0;
    });
}

int AVPLAY_SetConvertCallBack(int handle, void* context, AVPLAY_PROGRESS_CALLBACK callback) {
    return OnJob("AVPLAY_SetConvertCallBack", handle, 1, [&](ConvertJob& job) {
        // The context comes back as the callback's last argument, so whatever it points to must
        // live until the job is stopped or closed.
        job.SetCallback(context, callback);
        return 0;
    });
}

int AVPLAY_SetConvertVideoParam(const int flags[8], int handle, int hue, int saturation, int brightness,
                                int contrast) {
    if (!flags) return 1;
    return OnJob("AVPLAY_SetConvertVideoParam", handle, 1, [&](ConvertJob& job) {
        // Values out of range are brought into it rather than refused; only a null flags pointer
        // or an unknown handle fails the call.
        job.SetColour(flags, zentho::ColourValues::Clamped(hue, saturation, brightness, contrast));
        return 0;
    });
}

int AVPLAY_StartConvert(int handle, int startMs, int endMs, const char* path, int frameGapLimit,
                        int descriptionFlag) {
    if (!zentho::PathFits(path) || frameGapLimit < 0) return 1;
    return OnJob("AVPLAY_StartConvert", handle, 1, [&](ConvertJob& job) {
        // The job's own callback cannot start it again; the call answers 1 instead.
        if (job.OnOwnThread()) return 1;
        zentho::ConvertRange range;
        range.startMs = startMs;
        range.endMs = endMs;
        range.path = path;
        range.frameGapLimitUs = frameGapLimit;
        // Only exactly 1 turns the description on; 2 or -1 leaves it off, so callers with a
        // general flag have to reduce it to 0 or 1 first.
        range.description = descriptionFlag == 1;
        return job.Start(range);
    });
}

// A stop or close from the job's own thread would wait for itself.
int AVPLAY_StopConvert(int handle) {
    return OnJob("AVPLAY_StopConvert", handle, 1, [](ConvertJob& job) {
        if (job.OnOwnThread()) return 1;
        job.Stop();
        return 0;
    });
}

int AVPLAY_CloseConvert(int handle) {
    return OnJob("AVPLAY_CloseConvert", handle, 1, [&](ConvertJob& job) {
        // Comes before the removal, so a close refused on the job's own thread leaves the handle
        // registered for a later close from another thread.
        if (job.OnOwnThread()) return 1;
        const auto removed = zentho::ConvertJobs().Remove(handle);
        if (!removed) return 1;
        // `removed` keeps the job alive through the stop, although the table no longer holds it.
        removed->Stop();
        return 0;
    });
}
