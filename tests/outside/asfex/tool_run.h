// Runs a reference tool (ffprobe, ffmpeg) from an argument list and collects
// what it printed.
#pragma once

#include <string>
#include <vector>

namespace asftest {

struct ToolOutput {
    int exitCode = -1;  // -1 when it did not start or did not exit normally
    std::string out;
    std::string err;
};

// argv[0] is looked up in PATH.
ToolOutput RunTool(const std::vector<std::string>& argv);

}  // namespace asftest
