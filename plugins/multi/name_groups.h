// Finds the files that belong to one time slot by their names
// (GroupPrefixLength, SameTimeSlot): the later records of a listing whose
// paths agree with a given path. Indexed once per listing, so grouping a
// folder takes about linear time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "media_source/zidero.h"

class NameGroupIndex {
public:
    explicit NameGroupIndex(const std::vector<ZIDERO_FILE_RECORD>& records);

    // Appends, in listing order, the indices above `first` of the records
    // not yet taken whose paths agree with `path`, and logs the name's tail
    // and prefix length.
    void FindGroupFile(size_t first, const char* path, const std::vector<bool>& taken,
                       std::vector<size_t>& found);

private:
    // Records by prefix and flag character, for one prefix length.
    using Buckets = std::unordered_map<std::string, std::vector<size_t>>;
    const Buckets& BucketsFor(size_t prefixLength);

    const std::vector<ZIDERO_FILE_RECORD>& records_;
    std::unordered_map<size_t, Buckets> byPrefixLength_;
};
