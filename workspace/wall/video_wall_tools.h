// The wall's tool dialogs, reached through hooks that the dialogs' owners
// connect. A command whose hook is empty does nothing at all, and
// isConverting answers 0, so the wall works before every dialog exists.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/search/record_file_entry.h"
#include "app/video_param_record.h"
#include "platform/core/win_types.h"
#include "media_source/zidero.h"

// What the report page is given: copies of everything, so that it never
// reads the wall back.
struct ReportRequest {
    std::vector<std::wstring> picturePaths;  // failed captures stay listed
    ZIDERO_GPS_INFO gps{};
    ZIDERO_EXTRA_INFO status{};
    ZIDERO_TERMINAL_INFO terminal{};
    std::wstring driverText;
    std::wstring longitudeText;
    std::wstring latitudeText;
    int speedTenths = 0;  // formatted with the unit by the report page
    int speedUnit = 0;
    int compassSector = 0;
    SYSTEMTIME pictureTime{};
    std::array<std::wstring, 15> lines;  // each a label text followed by its value
};

struct VideoWallTools {
    std::function<void(const RecordFileEntry& entry)> showConvert;
    std::function<bool()> isConverting;
    std::function<void(const std::vector<RecordFileEntry>& entries)> showMultiConvert;
    std::function<void(const ReportRequest& request)> showReport;
    std::function<std::optional<VideoParamRecord>()> showVideoParam;
    std::function<bool()> showSettings;  // true when closed with OK
};
