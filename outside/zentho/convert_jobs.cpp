#include "outside/zentho/convert_jobs.h"

namespace zentho {

HandleTable<ConvertJob>& ConvertJobs() {
    static HandleTable<ConvertJob> table(EngineHandleIds());
    return table;
}

void CloseAllConvertJobs() {
    for (const auto& job : ConvertJobs().RemoveAll()) job->Stop();
}

}  // namespace zentho
