/*
 * Recognises record files by their names and lists those of a folder. One search finds where a
 * matching name starts in a path; the pointer lookup and the alarm test both build on it, so they
 * agree on which names count. The folder scan narrows by pattern, extension and path length, then
 * by the alarm test on request.
 */
#include "texts/gps_tool.h"

#include <cstring>
#include <string_view>

#include "platform/core/folder_listing.h"

namespace {

// Counted from the start of the name, not of the path. A matched name has at least 26 characters,
// so the index is in range.
constexpr size_t kKindLetterIndex = 18;
constexpr size_t kLongestRecordPath = 259;

bool HasRecordExtension(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view extension = name.substr(name.size() - 4);
    return core::CompareNamesFolded(extension, ".avi") == 0 || core::CompareNamesFolded(extension, ".264") == 0;
}

// Where the name CGPSTool::MatchRecordFileName matches starts in `path`;
// npos when none.
size_t RecordNameOffset(std::string_view path) {
    size_t separator = path.rfind('/');
    if (separator == std::string_view::npos) separator = path.rfind('\\');
    // A bare name without any separator is no match, even if its form fits.
    if (separator == std::string_view::npos) return std::string_view::npos;
    const std::string_view name = path.substr(separator + 1);
    if ((name.size() != 26 && name.size() != 27) || name[9] != '-') return std::string_view::npos;
    return separator + 1;
}

}  // namespace

const char* CGPSTool::MatchRecordFileName(const char* path) {
    if (path == nullptr) return nullptr;
    const size_t name = RecordNameOffset(path);
    return name == std::string_view::npos ? nullptr : path + name;
}

bool CGPSTool::IsAlarmRecordFile(const char* path) {
    // The explicit view picks the other overload; passing the plain pointer would make this one
    // call itself.
    return path != nullptr && IsAlarmRecordFile(std::string_view(path));
}

bool CGPSTool::IsAlarmRecordFile(std::string_view path) {
    const size_t name = RecordNameOffset(path);
    return name != std::string_view::npos && path[name + kKindLetterIndex] != 'N';
}

void CGPSTool::ScanRecordFolder(const QString& folder, std::vector<RecordFolderItem>& items, bool alarmOnly) {
    const std::string narrowFolder = folder.toStdString();
    const auto entries = core::ListFolder(narrowFolder, "H********-************.***");
    if (!entries) return;
    for (const core::FolderEntry& entry : *entries) {
        // The pattern leaves the extension open, so it is checked here.
        if (entry.isFolder || !HasRecordExtension(entry.name)) continue;
        std::string path = narrowFolder + entry.name;
        if (path.size() > kLongestRecordPath) continue;
        if (alarmOnly && !IsAlarmRecordFile(path.c_str())) continue;
        items.push_back({std::move(path), 0});
    }
}
