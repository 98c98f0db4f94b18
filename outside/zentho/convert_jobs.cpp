/*
 * Holds one handle table per job kind, each built on first use with EngineHandleIds(). Closing
 * empties a table before stopping its jobs, and the returned list keeps them alive until they have
 * stopped.
 */
#include "outside/zentho/convert_jobs.h"

namespace zentho {

HandleTable<ConvertJob>& ConvertJobs() {
    static HandleTable<ConvertJob> table(EngineHandleIds());
    return table;
}

HandleTable<MultiConvertJob>& MultiConvertJobs() {
    static HandleTable<MultiConvertJob> table(EngineHandleIds());
    return table;
}

HandleTable<CombineJob>& CombineJobs() {
    static HandleTable<CombineJob> table(EngineHandleIds());
    return table;
}

void CloseAllConvertJobs() {
    for (const auto& job : ConvertJobs().RemoveAll()) job->Stop();
    for (const auto& job : MultiConvertJobs().RemoveAll()) job->Stop();
    for (const auto& job : CombineJobs().RemoveAll()) job->Stop();
}

}  // namespace zentho
