// "key=value" lines: splitting, collecting into a map, looking up, joining.
#pragma once

#include <map>
#include <string>
#include <vector>

// False when the line holds no '='; otherwise stores TrimW of the parts
// before and after the first '=' and gives true.
bool SplitKeyValueW(const std::wstring& line, std::wstring& key, std::wstring& value);
// Adds every line SplitKeyValueW accepts (a later key wins) without emptying
// the map first; returns the map's size.
int ParseKeyValueLinesW(const std::vector<std::wstring>& lines,
                        std::map<std::wstring, std::wstring>& map);
// The value of the first accepted line whose key matches exactly, case
// included; "" when none does.
std::wstring FindKeyValueW(const std::vector<std::wstring>& lines, const std::wstring& key);
// key=value<separator> for every entry in key order, the separator after the
// last entry too; "" for an empty map.
std::wstring JoinKeyValuesW(const std::map<std::wstring, std::wstring>& map,
                            const std::wstring& separator);
std::string JoinKeyValuesA(const std::map<std::string, std::string>& map,
                           const std::string& separator);
