#include "foundation/helpers/log_profile.h"
#include "outside/aviro/library/aviro_variant.h"

bool AviroReadsPlainFiles() { return false; }
uint32_t AviroFinishCode() { return 0; }

namespace {

// The library's own log, apart from the module that loads it.
constexpr LogProfile kAviroLogProfile{"Aviro",
                                       LogLinePrefix::WithMilliseconds, LogFileNaming::Usual, 0, false, false};

}  // namespace

CORVANE_MODULE_LOG_PROFILE(kAviroLogProfile)
