// The recorders' naming rules on arbitrary paths: the five name operations
// on the first path, and the time-slot partner search against a second path
// (the input split at its first newline).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/helpers/log_profile.h"
#include "plugins/multi/name_groups.h"
#include "plugins/multi/recording_name.h"

namespace {

constexpr LogProfile kQuietLogProfile{nullptr, LogLinePrefix::WithMilliseconds, LogFileNaming::Usual, 0, true, false};

void Require(bool condition) {
    if (!condition) std::abort();
}

ZIDERO_FILE_RECORD Record(const std::string& path) {
    ZIDERO_FILE_RECORD record{};
    memcpy(record.path, path.data(), std::min(path.size(), sizeof record.path - 1));
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The partner search logs; a fuzz run writes no log files.
    static const bool quiet = (InstallLogProfile(kQuietLogProfile), true);
    (void)quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    // NUL ends a path, as it does in a record.
    const std::string first = std::string(input.substr(0, newline).c_str());
    const std::string second =
        newline == std::string::npos ? std::string() : std::string(input.substr(newline + 1).c_str());

    const char* name = RecordingName(first.c_str());
    Require(name == nullptr || (name >= first.c_str() && name <= first.c_str() + first.size()));
    std::vector<int> channels;
    const bool hasChannel = RecordingChannels(first.c_str(), channels);
    Require(hasChannel == (channels.size() == 1));
    Require(name != nullptr || (!hasChannel && !IsAlarmRecording(first.c_str())));
    SYSTEMTIME time{};
    Require(RecordingTime(first.c_str(), &time) ? name != nullptr : time.wYear == 0);
    int type = 25;
    Require(RecordingType(first.c_str(), &type) ? name != nullptr : type == 25);

    const size_t prefix = GroupPrefixLength(first);
    Require(prefix == 0 || prefix + 2 < first.size());
    if (prefix != 0) Require(SameTimeSlot(std::string_view(first).substr(0, prefix), first[prefix + 2], first));

    const std::vector<ZIDERO_FILE_RECORD> records = {Record(first), Record(second), Record(first)};
    NameGroupIndex index(records);
    const std::vector<bool> taken(records.size(), false);
    std::vector<size_t> found;
    index.FindGroupFile(1, records[0].path, taken, found);
    for (const size_t at : found) Require(at >= 1 && at < records.size());
    Require(found.empty() == (GroupPrefixLength(records[0].path) == 0));
    return 0;
}
