// The process-wide tables of conversion, multi-file conversion and
// combining handles.
#pragma once

#include "outside/zentho/combine_job.h"
#include "outside/zentho/convert_job.h"
#include "outside/zentho/handle_table.h"
#include "outside/zentho/multi_convert_job.h"

namespace zentho {

HandleTable<ConvertJob>& ConvertJobs();
HandleTable<MultiConvertJob>& MultiConvertJobs();
HandleTable<CombineJob>& CombineJobs();

// Cancels and joins every job of the three tables and forgets its handle;
// the modules are unloaded only after this.
void CloseAllConvertJobs();

}  // namespace zentho
