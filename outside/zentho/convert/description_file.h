// The text file written beside a converted file: where it came from, which
// range, who made it and the recording device's texts, in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "outside/zentho/include/output_names.h"
#include "platform/core/win_types.h"
#include "media_source/zidero.h"

namespace zentho {

struct DescriptionSource {
    std::string path;
    int channel = 0;
};

struct Description {
    std::vector<DescriptionSource> sources;
    SYSTEMTIME from{};  // local clock times of the range's ends
    SYSTEMTIME to{};
    std::string userName;
    std::string toolTip;
    bool hasTerminal = false;
    ZIDERO_TERMINAL_INFO terminal{};  // as read; decoded as recorders write their texts
};

// The file's lines, each ending in "\n".
std::string DescriptionText(const Description& description);

// `start` plus `ms` as a local clock time.
SYSTEMTIME ClockTimeAfter(const SYSTEMTIME& start, int64_t ms);

}  // namespace zentho
