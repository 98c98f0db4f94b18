// Runs a reference tool (ffprobe, djpeg, convert, ...) from an argument list
// and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ToolOutput {
    int exitCode = -1;  // -1 when it did not start or did not exit normally
    std::string out;
    std::string err;
};

// argv[0] is looked up in PATH.
ToolOutput RunTool(const std::vector<std::string>& argv);

}  // namespace testsupport
