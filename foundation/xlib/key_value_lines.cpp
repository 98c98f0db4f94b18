/*
 * Splits, looks up and joins "key=value" texts. SplitKeyValueW alone decides what counts as such a
 * line, and both the map parser and the lookup go through it; one template serves the wide and
 * narrow joins.
 */
#include "foundation/xlib/key_value_lines.h"

#include "foundation/xlib/string_functions.h"

namespace {

// Nothing is escaped, so a separator inside a value cannot be told from a real one. With ";" the
// entries a=1 and b=2 give "a=1;b=2;".
template <typename Char>
std::basic_string<Char> JoinKeyValues(
    const std::map<std::basic_string<Char>, std::basic_string<Char>>& map,
    const std::basic_string<Char>& separator) {
    std::basic_string<Char> joined;
    for (const auto& [key, value] : map) {
        joined += key;
        joined += Char('=');
        joined += value;
        joined += separator;
    }
    return joined;
}

}  // namespace

bool SplitKeyValueW(const std::wstring& line, std::wstring& key, std::wstring& value) {
    // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". A line such as "=x" is
    // accepted with an empty key.
    const size_t equals = line.find(L'=');
    if (equals == std::wstring::npos) return false;
    key = TrimW(line.substr(0, equals));
    value = TrimW(line.substr(equals + 1));
    return true;
}

int ParseKeyValueLinesW(const std::vector<std::wstring>& lines,
                        std::map<std::wstring, std::wstring>& map) {
    std::wstring key;
    std::wstring value;
    for (const std::wstring& line : lines) {
        if (SplitKeyValueW(line, key, value)) map[key] = value;
    }
    return static_cast<int>(map.size());
}

std::wstring FindKeyValueW(const std::vector<std::wstring>& lines, const std::wstring& key) {
    std::wstring lineKey;
    std::wstring value;
    for (const std::wstring& line : lines) {
        if (SplitKeyValueW(line, lineKey, value) && lineKey == key) return value;
    }
    return {};
}

std::wstring JoinKeyValuesW(const std::map<std::wstring, std::wstring>& map,
                            const std::wstring& separator) {
    return JoinKeyValues(map, separator);
}

std::string JoinKeyValuesA(const std::map<std::string, std::string>& map,
                           const std::string& separator) {
    return JoinKeyValues(map, separator);
}
