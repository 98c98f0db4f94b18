// The combining calls of the C interface: groups appended once their
// readers open, then one file per channel position.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outside/zentho/convert/convert_jobs.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/job_calls.h"

using zentho::CombineJob;

// The result is a handle rather than a status, so failure is 0 here and 1 in the calls below.
int AVPLAY_NewMultiCombine(void) {
    return zentho::Guarded(nullptr, "AVPLAY_NewMultiCombine", 0,
                           [] { return zentho::CombineJobs().Add(std::make_shared<CombineJob>()); });
}

int AVPLAY_OpenMultiCombine(int handle, const PlayOpenParam* param, const char paths[16][260],
                            const int channels[16], int count, const ZIDERO_KEY* keys, int keyCount) {
    if (!zentho::GroupArgumentsValid(param, paths, channels, count, keys, keyCount)) return 1;
    return zentho::Guarded(nullptr, "AVPLAY_OpenMultiCombine", 1, [&] {
        return zentho::WithNamedModule(*param, [&](zentho::LoadedModule& module) {
            // The job is looked up while the module is held, and an unknown handle answers 1
            // without adding a group.
            const auto job = zentho::CombineJobs().Get(handle);
            return job ? job->Add(module, paths, channels, count, keys, keyCount) : 1;
        });
    });
}

int AVPLAY_SetCombineMultiCallBack(int handle, void* context, AVPLAY_PROGRESS_CALLBACK callback) {
    return zentho::OnJob(zentho::CombineJobs(), "AVPLAY_SetCombineMultiCallBack", handle, 1, [&](CombineJob& job) {
        job.SetCallback(context, callback);
        return 0;
    });
}

// All 16 fields must be readable and hold a NUL, including those of unused positions; an empty
// field becomes an empty string.
int AVPLAY_StartMultiCombine(int handle, const char outputs[16][260]) {
    if (!outputs) return 1;
    std::vector<std::string> paths;
    for (int q = 0; q < 16; ++q) {
        // The search stops at the field's end, so 259 characters is the longest path accepted. One
        // field without a NUL refuses the whole call before the job is touched.
        const void* end = std::memchr(outputs[q], '\0', 260);
        if (!end) return 1;
        paths.emplace_back(outputs[q], static_cast<const char*>(end));
    }
    return zentho::OnJob(zentho::CombineJobs(), "AVPLAY_StartMultiCombine", handle, 1,
                         [&](CombineJob& job) { return job.OnOwnThread() ? 1 : job.Start(paths); });
}

// A stop or close from the job's own thread would wait for itself.
int AVPLAY_StopMultiCombine(int handle) {
    return zentho::OnJob(zentho::CombineJobs(), "AVPLAY_StopMultiCombine", handle, 1, [](CombineJob& job) {
        if (job.OnOwnThread()) return 1;
        job.Stop();
        return 0;
    });
}

int AVPLAY_CloseMultiCombine(int handle) {
    return zentho::OnJob(zentho::CombineJobs(), "AVPLAY_CloseMultiCombine", handle, 1, [&](CombineJob& job) {
        // Tested before the removal, so a refused close leaves the handle usable.
        if (job.OnOwnThread()) return 1;
        // Taken out of the table before the stop, so later calls no longer find the handle while
        // the stop waits. If another close removed it first, this one answers 1.
        const auto removed = zentho::CombineJobs().Remove(handle);
        if (!removed) return 1;
        removed->Stop();
        return 0;
    });
}
