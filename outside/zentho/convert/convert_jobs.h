// The process-wide tables of conversion, multi-file conversion and
// combining handles.
#pragma once

#include "outside/zentho/convert/combine_job.h"
#include "outside/zentho/convert/convert_job.h"
#include "outside/zentho/convert/multi_convert_job.h"
#include "platform/core/handle_table.h"

namespace zentho {

core::HandleTable<ConvertJob>& ConvertJobs();
core::HandleTable<MultiConvertJob>& MultiConvertJobs();
core::HandleTable<CombineJob>& CombineJobs();

// Cancels and joins every job of the three tables and forgets its handle;
// the modules are unloaded only after this.
void CloseAllConvertJobs();

}  // namespace zentho
