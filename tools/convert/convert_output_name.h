// Output names of conversions: the source's base name (after its last '/'
// or '\', without its extension) in the output folder, given "_1", "_2", ...
// while a directory entry of that name exists or the name was already given
// out in this batch, so no two outputs and no earlier file share a name.
#pragma once

#include <optional>
#include <set>
#include <string>

// The base name of `sourcePath`.
std::string ConversionBaseName(const std::string& sourcePath);

// folder + base + extension, or with the first "_%d" that no directory entry
// and no name in `given` holds.
std::string FirstFreeOutputPath(const std::string& folder, const std::string& base, const std::string& extension,
                                const std::set<std::string>& given = {});

// FirstFreeOutputPath, the name then added
// to `given`. nullopt when the path would pass 259 bytes (never cut).
std::optional<std::string> UniqueOutputPath(const std::string& folder, const std::string& base,
                                            const std::string& extension, std::set<std::string>& given);
