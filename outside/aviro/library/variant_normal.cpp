#include "foundation/helpers/log_profile.h"
#include "outside/aviro/library/aviro_variant.h"

bool AviroReadsPlainFiles() { return true; }
uint32_t AviroFinishCode() { return 1; }

namespace {

// The library's own log, apart from the module that loads it.
constexpr LogProfile kAviroLogProfile{"Aviro_Normal",
                                       LogLinePrefix::WithMilliseconds, LogFileNaming::Usual, 0, false, false};

}  // namespace

CORVANE_MODULE_LOG_PROFILE(kAviroLogProfile)
