/*
 * Picks an output path that neither exists on disk nor was given out before. The name is the
 * source's file name without its last extension; numbered suffixes follow until one is free, as in
 * "a.avi", then "a_1.avi".
 */
#include "tools/convert/convert_output_name.h"

#include <sys/stat.h>

namespace {

constexpr size_t kLongestPath = 259;

bool EntryExists(const std::string& path) {
    struct stat status {};
    // lstat does not follow links, so a link whose target is gone still counts as taken.
    return lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::string ConversionBaseName(const std::string& sourcePath) {
    const size_t slash = sourcePath.find_last_of("/\\");
    std::string name = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string FirstFreeOutputPath(const std::string& folder, const std::string& base, const std::string& extension,
                                const std::set<std::string>& given) {
    std::string path = folder + base + extension;
    for (int suffix = 1; given.count(path) != 0 || EntryExists(path); ++suffix)
        path = folder + base + "_" + std::to_string(suffix) + extension;
    return path;
}

std::optional<std::string> UniqueOutputPath(const std::string& folder, const std::string& base,
                                            const std::string& extension, std::set<std::string>& given) {
    std::string path = FirstFreeOutputPath(folder, base, extension, given);
    // Checked before the insertion, so a path that is too long does not enter `given`.
    if (path.size() > kLongestPath) return std::nullopt;
    given.insert(path);
    return path;
}
