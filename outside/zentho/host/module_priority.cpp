/*
 * Turns the recording families' table into an ordering of module stems; AskedBefore is the single
 * comparison behind both PriorityOrder and the host's own sort.
 */
#include "outside/zentho/host/module_priority.h"

#include <algorithm>
#include <limits>

#include "platform/core/folder_listing.h"
#include "media_source/recording_families.h"

namespace zentho {

namespace {

constexpr int kUnranked = std::numeric_limits<int>::max();

// The rank of the stem's family; every stem no family names comes after them.
int RankOf(std::string_view stem) {
    // A family with rank 0 gives its module no rank, so the stem falls through to kUnranked unless
    // another entry ranks it.
    for (const RecordingFamily& family : kRecordingFamilies)
        if (family.rank != 0 && core::CompareNamesFolded(family.module, stem) == 0) return family.rank;
    return kUnranked;
}

}  // namespace

bool AskedBefore(std::string_view a, std::string_view b) {
    const int rankA = RankOf(a);
    const int rankB = RankOf(b);
    if (rankA != rankB) return rankA < rankB;
    // Reached on equal ranks, which includes two unranked stems, both at kUnranked.
    return core::CompareNamesFolded(a, b) < 0;
}

std::vector<std::string> PriorityOrder(std::vector<std::string> stems) {
    std::stable_sort(stems.begin(), stems.end(),
                     [](const std::string& a, const std::string& b) { return AskedBefore(a, b); });
    return stems;
}

}  // namespace zentho
