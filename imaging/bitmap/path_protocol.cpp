/*
 * Turns prefixed paths into host paths and builds the paths of pattern files. ExpandPathPrefix and
 * ResolvePatternPath both get their folder from LookupPrefix, so the length limit there binds
 * both. Only ResolvePatternPath then asks whether the resulting file exists.
 */
#include "imaging/bitmap/path_protocol.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/core/folders.h"

namespace pixmora {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string ProgramPrefixFolder() {
    std::string folder = core::ProgramParentFolder();
    // Callers append text that begins with its own separator, so one trailing slash is dropped; a
    // lone "/" stays.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string DesktopFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::string(home) + "/Desktop" : std::string();
}

// The folder of the first name (program, profile, desktop) that begins with
// `name`, ignoring ASCII case.
std::optional<std::string> LookupPrefix(std::string_view name) {
    // Order settles ties: "pro" fits the first two names and gives program, while "prof" gives
    // profile. An empty name matches program.
    static constexpr std::string_view kNames[] = {"program", "profile", "desktop"};
    for (size_t entry = 0; entry < 3; ++entry) {
        const std::string_view candidate = kNames[entry];
        // This also keeps candidate[i] below within its bounds.
        if (name.size() > candidate.size())
            continue;
        bool matches = true;
        for (size_t i = 0; i < name.size() && matches; ++i) {
            char c = name[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            matches = c == candidate[i];
        }
        if (!matches)
            continue;
        std::string folder = entry == 0 ? ProgramPrefixFolder() : entry == 1 ? ProgramPrefixFolder() + "/Profile"
                                                                              : DesktopFolder();
        // An overlong folder ends the lookup; later names are not tried.
        if (folder.size() > kMaxPrefixFolder)
            return std::nullopt;
        return folder;
    }
    return std::nullopt;
}

} // namespace

std::string ExpandPathPrefix(const std::string& in) {
    std::string out = in;
    if (in.size() >= 3 && IsSeparator(in[0]) && IsSeparator(in[1]) && in[2] == '$') {
        size_t end = 3;
        while (end < in.size() && !IsSeparator(in[end]))
            ++end;
        // The name must be followed by a separator, which stays in the rest: with HOME=/home/u,
        // "\\$desk\a.png" becomes "/home/u/Desktop/a.png". Without one, or with an unknown name,
        // only the slashes change.
        const std::optional<std::string> folder =
            end < in.size() ? LookupPrefix(std::string_view(in).substr(3, end - 3)) : std::nullopt;
        if (folder)
            out = *folder + in.substr(end);
    }
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::optional<std::string> ExpandPathPrefixWithin(const std::string& in, size_t capacity) {
    std::string expanded = ExpandPathPrefix(in);
    // Nine characters need a capacity of 10; a capacity of 0 refuses everything.
    if (expanded.size() >= capacity)
        return std::nullopt;
    return expanded;
}

PatternPath ResolvePatternPath(const std::string& set, const std::string& file) {
    const auto refused = [](const std::string& name) {
        return name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos;
    };
    if (refused(set) || refused(file))
        return {PatternPathResult::Refused, {}, {}};
    const std::optional<std::string> profile = LookupPrefix("profile");
    if (!profile)
        return {PatternPathResult::Refused, {}, {}};
    const std::string built = *profile + "/CG/" + set + "/" + file;
    char canonical[PATH_MAX];
    if (::realpath(built.c_str(), canonical) != nullptr)
        return {PatternPathResult::Found, canonical, built};
    // Names the file system cannot take count as found, as a Windows caller expects.
    const bool invalidName = errno == ENAMETOOLONG || errno == EINVAL || errno == EILSEQ;
    // Here `path` is the built path even when the result is Found, so only a successful realpath
    // gives a canonical one.
    return {invalidName ? PatternPathResult::Found : PatternPathResult::Missing, built, built};
}

} // namespace pixmora
