#include "workspace/wall/report_lines.h"

#include <QString>

#include <string>
#include <utility>

#include "app/language.h"
#include "foundation/time_format.h"
#include "workspace/wall/terminal_texts.h"

namespace wall {
namespace {

std::wstring ReportLabel(LanguageTextId id) { return CLanguage::GetString(id).toStdWString(); }

std::wstring ReportOnOff(bool on) { return ReportLabel(on ? LanguageTextId{11225} : LanguageTextId{11226}); }

std::wstring ReportDateText(const SYSTEMTIME& t) {
    return QString::asprintf("%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay).toStdWString();
}

std::wstring ReportTimeText(const SYSTEMTIME& t) {
    return QString::asprintf("%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond).toStdWString();
}

}  // namespace

SYSTEMTIME ReportPictureTime(const SYSTEMTIME& slotStart, int64_t playTimeMs) {
    const int64_t start = SystemTimeToTimeT(slotStart);
    if (start < 0) {
        return SYSTEMTIME{};
    }
    return TimeTToSystemTime(start + playTimeMs / 1000);
}

std::array<std::wstring, kReportLineCount> ReportLines(const SYSTEMTIME& pictureTime,
                                                       const ZIDERO_TERMINAL_INFO& terminal,
                                                       const ZIDERO_EXTRA_INFO& status, uint16_t auxValue) {
    std::array<std::wstring, kReportLineCount> lines = {
        ReportLabel(LanguageTextId{11214}) + ReportDateText(pictureTime),
        ReportLabel(LanguageTextId{11215}) + ReportTimeText(pictureTime),
        ReportLabel(LanguageTextId{11216}) + TerminalTextAt(terminal, 40),
        ReportLabel(LanguageTextId{11235}) + TerminalTextAt(terminal, 80),
        ReportLabel(LanguageTextId{11236}) + TerminalTextAt(terminal, 0),
        ReportLabel(LanguageTextId{11237}) + TerminalTextAt(terminal, 20),
        ReportLabel(LanguageTextId{11227}) + std::to_wstring(auxValue) + ReportLabel(LanguageTextId{10662}),
        ReportLabel(LanguageTextId{11217}) + ReportOnOff(status.statusBytes[0] != 0),
        ReportLabel(LanguageTextId{11218}) + ReportOnOff(status.statusBytes[1] != 0),
    };
    // Bits 2 to 7 of the state byte, one line each.
    constexpr LanguageTextRange kStateBitLabels{11219, 11224};
    for (int bit = 2; bit <= 7; ++bit) {
        lines[static_cast<size_t>(bit) + 7] =
            ReportLabel(kStateBitLabels.first + bit - 2) + ReportOnOff((status.statusBytes[2] & (1 << bit)) != 0);
    }
    return lines;
}

ReportRequest MakeReportRequest(const ReportSource& source, std::vector<std::wstring> picturePaths) {
    ReportRequest request;
    request.picturePaths = std::move(picturePaths);
    request.gps = source.gps;
    request.status = source.status;
    request.terminal = source.terminal;
    request.driverText = TerminalDriverText(source.terminal);
    request.longitudeText = source.longitudeText;
    request.latitudeText = source.latitudeText;
    request.speedTenths = source.speedTenths;
    request.speedUnit = source.speedUnit;
    request.compassSector = source.compassSector;
    request.pictureTime = ReportPictureTime(source.slotStart, source.playTimeMs);
    request.lines = ReportLines(request.pictureTime, source.terminal, source.status, source.auxValue);
    return request;
}

}  // namespace wall
