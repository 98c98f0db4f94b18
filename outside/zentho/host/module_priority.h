// The order in which checks ask the modules: specific families before general
// ones, so that the fuller reader claims names two families share. The ranks
// are the recording families' table, where a wrong claim is mended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentho {

// Whether the module of stem `a` is asked before that of stem `b`: the ranked
// modules by rank, then every other stem in name order (ASCII case folded).
bool AskedBefore(std::string_view a, std::string_view b);

// The stems in the order checks ask them.
std::vector<std::string> PriorityOrder(std::vector<std::string> stems);

}  // namespace zentho
