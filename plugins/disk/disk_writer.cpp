/*
 * Chooses the writer by extension alone and returns it as a raw pointer, or null for a path it
 * does not write.
 */
#include "plugins/disk/disk_writer.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "plugins/avi_write/file_avi_write.h"

CFileWrite* CreateDiskWriter(const char* path) {
    if (path == nullptr) return nullptr;
    const char* slash = std::strrchr(path, '/');
    // Searching from the last '/' keeps a dot in a folder name from passing as the extension.
    const char* dot = std::strrchr(slash != nullptr ? slash : path, '.');
    if (dot == nullptr) return nullptr;
    const std::string extension(dot, strnlen(dot, 4));
    if (strcasecmp(extension.c_str(), ".avi") != 0) return nullptr;
    return new CFileAviWrite(kAviroRecorderType);
}
