// PathProtocol: the path prefixes of the image-file calls. "\\$name\rest"
// (either separator) names a folder: program (the parent of the program's
// folder), profile (that + "/Profile") or desktop ($HOME/Desktop), matched
// by the first name that begins with the given one, ignoring case. Pattern
// files live in profile/CG/<set>/<file>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pixmora {

// The longest folder a prefix can stand for; a longer one is not entered.
inline constexpr size_t kMaxPrefixFolder = 255;

// `in` with a known prefix replaced by its folder; every "\" becomes "/".
std::string ExpandPathPrefix(const std::string& in);

// The expansion, or nothing when it needs `capacity` bytes or more (with its terminator).
std::optional<std::string> ExpandPathPrefixWithin(const std::string& in, size_t capacity);

enum class PatternPathResult { Found, Missing, Refused };

struct PatternPath {
    PatternPathResult result;
    std::string path;  // canonical when found, else the built path
    std::string built; // profile/CG/<set>/<file>
};

// profile/CG/<set>/<file> and what the file system says of it. A set or file
// that is empty, "." or "..", or holds a separator is refused (nothing
// escapes the pattern folder).
PatternPath ResolvePatternPath(const std::string& set, const std::string& file);

} // namespace pixmora
