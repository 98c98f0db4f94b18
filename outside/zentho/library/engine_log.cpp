// The shared library's own copy of the helper library logs under the engine's
// name, apart from the program's log.
#include "foundation/helpers/log_profile.h"

namespace {

constexpr LogProfile kEngineLogProfile{"zentho", LogLinePrefix::WithMilliseconds, LogFileNaming::Usual, 0, false,
                                       false};

}  // namespace

CORVANE_MODULE_LOG_PROFILE(kEngineLogProfile)
