/*
 * Holds the record colours in a map that is filled once from the per-user file and written back
 * key by key as colours change. The constructor seeds the file, reads the listed types, then adds
 * the stored colours of further types. Afterwards SetColor and the map's readers share it under
 * lock_.
 */
#include "app/record_color_mgr.h"

#include <set>
#include <string>
#include <vector>

#include "foundation/helpers/debug_output.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"

namespace {

constexpr char kColourFile[] = "RecordCof.ini";
constexpr wchar_t kColourFileW[] = L"RecordCof.ini";
constexpr wchar_t kSection[] = L"COLOR";

// Read always, with the default colour when the file has none.
constexpr AlarmTypeCode kListedTypes[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                          1017, 1018, 1019, 1020, 1101, 1102, 1103, 1104};

// Every type a colour can be set for: read when the file has a key for it,
// so that a colour chosen for any of them survives a restart.
std::vector<AlarmTypeCode> ColourableTypes() {
    // A type must lie in one of these two ranges for its stored colour to be read at the next
    // start.
    std::vector<AlarmTypeCode> types;
    for (AlarmTypeCode type = kFirstInputAlarm; type <= kLastFurtherAlarm; ++type)
        types.push_back(type);
    for (AlarmTypeCode type = kFirstEventAlarm; type <= kLastEventAlarm; ++type)
        types.push_back(type);
    return types;
}

COLORREF ReadColour(AlarmTypeCode type) {
    // The default 0xA56E3A is red 0x3A, green 0x6E and blue 0xA5, and stands in the file as
    // decimal 10841658.
    return GetPrivateProfileIntW(kSection, std::to_wstring(type).c_str(),
                                 static_cast<int>(CRecordColorMgr::kDefaultColor), kColourFileW);
}

}  // namespace

CRecordColorMgr::CRecordColorMgr() {
    const std::string path = core::SeedConfigFile(kColourFile);
    DebugPrintf("CRecordColorMgr: %s", path.c_str());
    for (AlarmTypeCode type : kListedTypes) colours_[type] = ReadColour(type);
    const std::vector<std::wstring> keys = core::ProfileKeyNames(path, kSection);
    const std::set<std::wstring> stored(keys.begin(), keys.end());
    // A further type without a key stays out of the map, so GetCount leaves it out while GetColor
    // still answers the default.
    for (AlarmTypeCode type : ColourableTypes())
        if (!colours_.count(type) && stored.count(std::to_wstring(type)))
            colours_[type] = ReadColour(type);
}

COLORREF CRecordColorMgr::GetColor(AlarmTypeCode type) const {
    CAutoLock hold(&lock_);
    const auto found = colours_.find(type);
    return found == colours_.end() ? kDefaultColor : found->second;
}

void CRecordColorMgr::SetColor(AlarmTypeCode type, COLORREF colour) {
    CAutoLock hold(&lock_);
    colours_[type] = colour;
    // The lock is still held here, so the map and the file take concurrent changes in the same
    // order.
    WritePrivateProfileStringW(kSection, std::to_wstring(type).c_str(),
                               std::to_wstring(colour).c_str(), kColourFileW);
}

CRecordColorMgr::ColorMap CRecordColorMgr::GetColorMap() const {
    CAutoLock hold(&lock_);
    return colours_;
}

int CRecordColorMgr::GetCount() const {
    CAutoLock hold(&lock_);
    return static_cast<int>(colours_.size());
}
