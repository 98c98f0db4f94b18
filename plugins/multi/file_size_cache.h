// File sizes from folder listings, each folder listed once, for the searches
// that filter files by size.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class FileSizeCache {
public:
    // 0 for a file that is not listed.
    uint64_t SizeOf(const std::string& path);

private:
    std::map<std::string, std::map<std::string, uint64_t>> folders_;
};
