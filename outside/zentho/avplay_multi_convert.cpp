// The multi-file conversion calls of the C interface: groups appended as a
// single conversion opens them, then converted in a row into one folder.
#include <memory>
#include <string>

#include "outside/zentho/call_paths.h"
#include "outside/zentho/convert/convert_jobs.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/job_calls.h"

using zentho::MultiConvertJob;

// An exception while creating or adding the job becomes 0, so callers read 0 as "no handle".
int AVPLAY_NewMultiConvert(void) {
    return zentho::Guarded(nullptr, "AVPLAY_NewMultiConvert", 0,
                           [] { return zentho::MultiConvertJobs().Add(std::make_shared<MultiConvertJob>()); });
}

// `flag` (multi-channel) and `last` tell nothing the groups do not.
int AVPLAY_OpenMultiConvert(int handle, const PlayOpenParam* param, const char paths[16][260],
                            const int channels[16], int count, int /*flag*/, int soundIndex, const ZIDERO_KEY* keys,
                            int keyCount, int widths[16], int heights[16], int maxIFrame, int /*last*/) {
    // Checked before any module or job is looked up: a bad call returns 1 and changes nothing.
    // Both size arrays are required along with the group's own arguments.
    if (!zentho::GroupArgumentsValid(param, paths, channels, count, keys, keyCount) || !widths || !heights) return 1;
    return zentho::Guarded(nullptr, "AVPLAY_OpenMultiConvert", 1, [&] {
        return zentho::WithNamedModule(*param, [&](zentho::LoadedModule& module) {
            // An unknown handle gives 1, the same value as refused arguments.
            const auto job = zentho::MultiConvertJobs().Get(handle);
            if (!job) return 1;
            const zentho::ConvertOpenRequest request =
                zentho::MakeConvertOpenRequest(paths, channels, count, soundIndex, keys, keyCount, maxIFrame);
            // The job's own status goes back unchanged, so results other than 1 can reach the
            // caller.
            return job->Add(module, request, widths, heights);
        });
    });
}

// Neither pointer is checked here; a null callback reaches the job as given.
int AVPLAY_SetConvertMultiCallBack(int handle, void* context, AVPLAY_PROGRESS_CALLBACK callback) {
    return zentho::OnJob(zentho::MultiConvertJobs(), "AVPLAY_SetConvertMultiCallBack", handle, 1,
                         [&](MultiConvertJob& job) {
                             job.SetCallback(context, callback);
                             return 0;
                         });
}

int AVPLAY_SetMultiConvertUserName(int handle, const char* text) {
    // The text is held to the limit for paths: null or more than 259 bytes is refused, an empty
    // text is accepted.
    if (!zentho::PathFits(text)) return 1;
    return zentho::OnJob(zentho::MultiConvertJobs(), "AVPLAY_SetMultiConvertUserName", handle, 1,
                         [&](MultiConvertJob& job) {
                             job.SetUserName(text);
                             return 0;
                         });
}

int AVPLAY_StartMultiConvert(int handle, const char* folder) {
    // The null check inside PathFits has to come first, since the next test reads folder[0].
    if (!zentho::PathFits(folder) || folder[0] == '\0') return 1;
    return zentho::OnJob(zentho::MultiConvertJobs(), "AVPLAY_StartMultiConvert", handle, 1,
                         [&](MultiConvertJob& job) { return job.OnOwnThread() ? 1 : job.Start(folder); });
}

// A stop or close from the job's own thread would wait for itself.
int AVPLAY_StopMultiConvert(int handle) {
    return zentho::OnJob(zentho::MultiConvertJobs(), "AVPLAY_StopMultiConvert", handle, 1, [](MultiConvertJob& job) {
        // Tested before Stop, so a refused call leaves the conversion running.
        if (job.OnOwnThread()) return 1;
        job.Stop();
        return 0;
    });
}

int AVPLAY_CloseMultiConvert(int handle) {
    return zentho::OnJob(zentho::MultiConvertJobs(), "AVPLAY_CloseMultiConvert", handle, 1,
                         [&](MultiConvertJob& job) {
                             // Tested before the handle is removed, so a refused close leaves the
                             // handle valid for a later one.
                             if (job.OnOwnThread()) return 1;
                             // Of two closes at once, the one that finds the handle already
                             // removed returns 1 and does not stop the job a second time.
                             const auto removed = zentho::MultiConvertJobs().Remove(handle);
                             if (!removed) return 1;
                             // Stopped only after its handle is gone, so no new call can reach the
                             // job by that handle meanwhile.
                             removed->Stop();
                             return 0;
                         });
}
