/*
 * Holds one process-wide handle table for each of the three job kinds, created on first use and
 * all built on EngineHandleIds, and empties them at shutdown, stopping each job.
 */
#include "outside/zentho/convert/convert_jobs.h"

#include "outside/zentho/base/engine_handle_ids.h"

namespace zentho {

core::HandleTable<ConvertJob>& ConvertJobs() {
    static core::HandleTable<ConvertJob> table(EngineHandleIds());
    return table;
}

core::HandleTable<MultiConvertJob>& MultiConvertJobs() {
    static core::HandleTable<MultiConvertJob> table(EngineHandleIds());
    return table;
}

core::HandleTable<CombineJob>& CombineJobs() {
    static core::HandleTable<CombineJob> table(EngineHandleIds());
    return table;
}

void CloseAllConvertJobs() {
    // Each table is emptied before the first of its jobs is stopped.
    for (const auto& job : ConvertJobs().RemoveAll()) job->Stop();
    for (const auto& job : MultiConvertJobs().RemoveAll()) job->Stop();
    for (const auto& job : CombineJobs().RemoveAll()) job->Stop();
}

}  // namespace zentho
