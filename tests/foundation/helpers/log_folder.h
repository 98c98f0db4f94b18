// The rolling log's folder and the files in it, as the log tests see them.
#pragma once

#include <string>
#include <vector>

#include "platform/core/folders.h"
#include "tests/support/test_files.h"

namespace logtest {

inline std::string LogFolder() { return core::StateDir() + "Log/"; }

inline std::vector<std::string> LogFiles() { return testsupport::FolderNames(LogFolder()); }

}  // namespace logtest
