#include "outside/zentho/host/module_priority.h"

#include <algorithm>
#include <iterator>

#include "platform/core/folder_listing.h"

namespace zentho {

namespace {

// Specific families first. avsrc_multi precedes avsrc_rec, which claims the
// same names, because it has the fuller reader and the match search.
constexpr std::string_view kRankedStems[] = {"avsrc_disk", "avsrc_krv", "avsrc_h264", "avsrc_multi", "avsrc_rec"};

size_t RankOf(std::string_view stem) {
    const auto found = std::find_if(std::begin(kRankedStems), std::end(kRankedStems), [&](std::string_view ranked) {
        return core::CompareNamesFolded(ranked, stem) == 0;
    });
    return static_cast<size_t>(found - std::begin(kRankedStems));
}

}  // namespace

bool AskedBefore(std::string_view a, std::string_view b) {
    const size_t rankA = RankOf(a);
    const size_t rankB = RankOf(b);
    if (rankA != rankB) return rankA < rankB;
    return core::CompareNamesFolded(a, b) < 0;
}

std::vector<std::string> PriorityOrder(std::vector<std::string> stems) {
    std::stable_sort(stems.begin(), stems.end(),
                     [](const std::string& a, const std::string& b) { return AskedBefore(a, b); });
    return stems;
}

}  // namespace zentho
