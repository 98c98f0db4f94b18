/*
 * Recognises recording files by the shape of their names. ScanRecordFolder lists a folder by
 * pattern, then filters on extension, path length and, if asked, the alarm letter, which
 * IsAlarmRecordFile reads from the name found by MatchRecordFileName.
 */
#include "views/gps_tool.h"

#include <cstring>
#include <string_view>

#include "platform/core/folder_listing.h"

namespace {

constexpr size_t kKindLetterIndex = 18;
constexpr size_t kLongestRecordPath = 259;

bool HasRecordExtension(std::string_view name) {
    // For a shorter name, size() - 4 would wrap round and substr would throw.
    if (name.size() < 4) return false;
    const std::string_view extension = name.substr(name.size() - 4);
    return core::CompareNamesFolded(extension, ".avi") == 0 || core::CompareNamesFolded(extension, ".264") == 0;
}

}  // namespace

const char* CGPSTool::MatchRecordFileName(const char* path) {
    if (path == nullptr) return nullptr;
    const char* separator = strrchr(path, '/');
    if (separator == nullptr) separator = strrchr(path, '\\');
    if (separator == nullptr) return nullptr;
    const char* name = separator + 1;
    const size_t length = strlen(name);
    // The shorter length is the scan pattern's 1 + 8 + 1 + 12 + 1 + 3 = 26. Testing length first
    // keeps index 9, and later index 18, inside the name.
    if ((length != 26 && length != 27) || name[9] != '-') return nullptr;
    return name;
}

bool CGPSTool::IsAlarmRecordFile(const char* path) {
    const char* name = MatchRecordFileName(path);
    return name != nullptr && name[kKindLetterIndex] != 'N';
}

void CGPSTool::ScanRecordFolder(const QString& folder, std::vector<RecordFolderItem>& items, bool alarmOnly) {
    const std::string narrowFolder = folder.toStdString();
    const auto entries = core::ListFolder(narrowFolder, "H********-************.***");
    if (!entries) return;
    for (const core::FolderEntry& entry : *entries) {
        if (entry.isFolder || !HasRecordExtension(entry.name)) continue;
        std::string path = narrowFolder + entry.name;
        if (path.size() > kLongestRecordPath) continue;
        // The match needs a separator in the path, which the folder's own ending supplies.
        if (alarmOnly && !IsAlarmRecordFile(path.c_str())) continue;
        items.push_back({std::move(path), 0});
    }
}
