// The process-wide table of conversion handles.
#pragma once

#include "outside/zentho/convert_job.h"
#include "outside/zentho/handle_table.h"

namespace zentho {

HandleTable<ConvertJob>& ConvertJobs();

// Cancels and joins every job and forgets its handle; the modules are
// unloaded only after this.
void CloseAllConvertJobs();

}  // namespace zentho
