// The test module: all 34 exports over the test format, one log line per
// call. Built twice from this file, as avsrc_test and avsrc_test2, whose
// loggers differ in name and line prefix.
#include "foundation/helpers/log_profile.h"
#include "media_source/export_layer.h"
#include "tests/plugins/avsrc_test/tst_search.h"
#include "tests/plugins/avsrc_test/tst_writer.h"

namespace {

constexpr LogProfile kTestModuleLogProfile{AVSRC_TEST_LOG_NAME, LogLinePrefix::AVSRC_TEST_LOG_PREFIX,
                                           LogFileNaming::Usual, 0, false, false};

}  // namespace

CORVANE_MODULE_LOG_PROFILE(kTestModuleLogProfile)

ZIDERO_MODULE(CTstSearch, CreateTstWriter, "TST")
