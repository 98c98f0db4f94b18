// The report request a paused slot gives: the picture time, the fifteen
// labelled lines in the program folder's English texts, and the copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "tests/workspace/workspace_test_support.h"
#include "workspace/wall/report_lines.h"

namespace {

using ReportLines = workspacetest::WorkspaceTest;

// Fills device and status records by hand and checks what the report makes of them: first the
// picture time alone, then the lines for a given time, then the whole request, which joins both
// with the copied records, texts and paths. Local leaves the weekday and the milliseconds at 0, so
// expected times are whole seconds.
SYSTEMTIME Local(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

template <size_t N>
void PutText(char (&field)[N], const char* text) {
    // Copies no terminator: a short text ends at the zeros already in the field, so the record
    // must be zeroed first, and a text of N characters or more fills the field to its last byte.
    std::memcpy(field, text, std::min(std::strlen(text), N));
}

TEST_F(ReportLines, PictureTimeIsTheStartPlusWholeSecondsPlayed) {
    // The third row crosses midnight and the year: 30 + 45 = 75 seconds, so 23:59:30 becomes
    // 00:00:15 on 1 January.
    const struct {
        SYSTEMTIME start;
        int64_t playedMs;
        SYSTEMTIME expected;
    } kCases[] = {
        {Local(2016, 3, 7, 12, 0, 0), 0, Local(2016, 3, 7, 12, 0, 0)},
        {Local(2016, 3, 7, 12, 0, 0), 61'999, Local(2016, 3, 7, 12, 1, 1)},
        {Local(2016, 12, 31, 23, 59, 30), 45'000, Local(2017, 1, 1, 0, 0, 15)},
        {SYSTEMTIME{}, 5'000, SYSTEMTIME{}},  // a start that is no time gives no time
    };
    for (const auto& c : kCases) {
        const SYSTEMTIME t = wall::ReportPictureTime(c.start, c.playedMs);
        // Turns the time into an array that can be compared. The weekday is left out because Local
        // does not fill it; the milliseconds stay in, so the 999 of 61'999 must be dropped and not
        // carried into the result.
        const auto fields = [](const SYSTEMTIME& v) {
            return std::array<int, 7>{v.wYear, v.wMonth, v.wDay, v.wHour, v.wMinute, v.wSecond, v.wMilliseconds};
        };
        EXPECT_EQ(fields(t), fields(c.expected)) << c.playedMs;
    }
}

TEST_F(ReportLines, LinesCarryTheDeviceTextsCountAndEachStateAsOnOrOff) {
    ZIDERO_TERMINAL_INFO terminal{};
    PutText(terminal.texts[0], "unit 7");
    PutText(terminal.texts[1], "fleet");
    PutText(terminal.texts[2], "ABCDEFGHIJKLMNOPQRST");  // a full field without a terminator
    // The driver is set here but appears in none of the lines compared below.
    PutText(terminal.texts[3], "Lee");
    PutText(terminal.text5, "123456789X");
    const std::wstring kFixed[] = {
        L"Date: 2016-03-07", L"Time: 09:05:01", L"Vehicle: ABCDEFGHIJKLMNOPQRST", L"Device text 5: 123456789X",
        L"Device text 1: unit 7", L"Device text 2: fleet", L"Count: 65535 units",
    };
    // A nonzero switch or state A byte reads On, as 7, 2 and 0xFF show, while the third byte is
    // read bit by bit: 0x84 has bits 2 and 7 set, so only the first and the last of the six bit
    // states are On.
    const struct {
        uint8_t switchByte, stateA, stateBits;
        std::array<const wchar_t*, 8> states;  // switch, state A, bits 2 to 7
    } kCases[] = {
        {0, 0, 0x00, {L"Off", L"Off", L"Off", L"Off", L"Off", L"Off", L"Off", L"Off"}},
        {1, 0xFF, 0x03, {L"On", L"On", L"Off", L"Off", L"Off", L"Off", L"Off", L"Off"}},  // bits 0, 1 unused
        {0, 2, 0xFC, {L"Off", L"On", L"On", L"On", L"On", L"On", L"On", L"On"}},
        {7, 0, 0x84, {L"On", L"Off", L"On", L"Off", L"Off", L"Off", L"Off", L"On"}},
    };
    const wchar_t* kStateLabels[] = {L"Switch: ",       L"State A: ",      L"State bit 2: ", L"State bit 3: ",
                                     L"State bit 4: ", L"State bit 5: ", L"State bit 6: ", L"State bit 7: "};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.stateBits);
        ZIDERO_EXTRA_INFO status{};
        status.statusBytes[0] = c.switchByte;
        status.statusBytes[1] = c.stateA;
        status.statusBytes[2] = c.stateBits;
        // 65535 is the largest 16-bit count and must print as it stands, not as -1.
        const auto lines = wall::ReportLines(Local(2016, 3, 7, 9, 5, 1), terminal, status, 65535);
        for (size_t i = 0; i < std::size(kFixed); ++i) EXPECT_EQ(lines[i], kFixed[i]);
        for (size_t i = 0; i < c.states.size(); ++i) {
            // The eight states follow the seven fixed lines, so state bit 7 is at index 14.
            EXPECT_EQ(lines[std::size(kFixed) + i], std::wstring(kStateLabels[i]) + c.states[i]);
        }
    }
}

TEST_F(ReportLines, RequestCopiesTheRecordsTextsAndPaths) {
    wall::ReportSource source;
    source.gps.heading = 9000;
    source.gps.longitude = -0.1276;
    source.status.statusBytes[0] = 1;
    PutText(source.terminal.texts[3], "\xD6\xD0\xCE\xC4");  // the driver in code page 936
    source.auxValue = 12;
    source.longitudeText = L"-0.1276000";
    source.latitudeText = L"51.5072000";
    source.speedTenths = 1234;
    source.speedUnit = 1;
    source.compassSector = 2;
    source.slotStart = Local(2016, 3, 7, 12, 0, 0);
    source.playTimeMs = 30'500;
    const ReportRequest request = wall::MakeReportRequest(source, {L"/tmp/a.bmp", L"/tmp/failed.bmp"});

    EXPECT_EQ(request.picturePaths, (std::vector<std::wstring>{L"/tmp/a.bmp", L"/tmp/failed.bmp"}));
    // Compared byte for byte, so the fields this test does not set count too.
    EXPECT_EQ(std::memcmp(&request.gps, &source.gps, sizeof request.gps), 0);
    EXPECT_EQ(std::memcmp(&request.status, &source.status, sizeof request.status), 0);
    EXPECT_EQ(std::memcmp(&request.terminal, &source.terminal, sizeof request.terminal), 0);
    EXPECT_EQ(request.driverText, L"中文");
    EXPECT_EQ(request.longitudeText, L"-0.1276000");
    EXPECT_EQ(request.latitudeText, L"51.5072000");
    EXPECT_EQ(request.speedTenths, 1234);
    EXPECT_EQ(request.speedUnit, 1);
    EXPECT_EQ(request.compassSector, 2);
    EXPECT_EQ(request.pictureTime.wMinute, 0);
    // 30'500 ms played give 30 whole seconds after 12:00:00, and lines[1] must show that same
    // time.
    EXPECT_EQ(request.pictureTime.wSecond, 30);
    EXPECT_EQ(request.lines[1], L"Time: 12:00:30");
    // The count comes from auxValue, the switch line below from status byte 0.
    EXPECT_EQ(request.lines[6], L"Count: 12 units");
    EXPECT_EQ(request.lines[7], L"Switch: On");
}

}  // namespace
