// What the report page gets from the wall for a paused slot: the pictures,
// copies of the last records and texts, the time of the picture and fifteen
// labelled lines. Pure functions of the wall's values and the language texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/win_types.h"
#include "media_source/zidero.h"
#include "workspace/wall/video_wall_tools.h"

namespace wall {

// What the wall keeps of the open slot and the main window's last values.
struct ReportSource {
    ZIDERO_GPS_INFO gps{};
    ZIDERO_EXTRA_INFO status{};
    ZIDERO_TERMINAL_INFO terminal{};
    uint16_t auxValue = 0;
    std::wstring longitudeText;
    std::wstring latitudeText;
    int speedTenths = 0;
    int speedUnit = 0;
    int compassSector = 0;
    SYSTEMTIME slotStart{};
    int64_t playTimeMs = 0;
};

inline constexpr size_t kReportLineCount = 15;

// The slot's start plus the whole seconds played; all zeros when the start
// is no valid time.
SYSTEMTIME ReportPictureTime(const SYSTEMTIME& slotStart, int64_t playTimeMs);

// In order: date and time of the picture; the device texts at 40, 80, 0 and
// 20; the count with its unit; the switch and state A bytes and bits 2 to 7
// of the state byte, each "on" or "off". Each line is its label followed
// directly by the value.
std::array<std::wstring, kReportLineCount> ReportLines(const SYSTEMTIME& pictureTime,
                                                       const ZIDERO_TERMINAL_INFO& terminal,
                                                       const ZIDERO_EXTRA_INFO& status, uint16_t auxValue);

// The request with the picture paths as given (failed captures included).
ReportRequest MakeReportRequest(const ReportSource& source, std::vector<std::wstring> picturePaths);

}  // namespace wall
