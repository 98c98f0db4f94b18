// The wall's position text on the picture, and where the settings place each
// of its texts.
#include <gtest/gtest.h>

#include <string>

#include "app/setting.h"
#include "tests/workspace/workspace_test_support.h"
#include "workspace/wall/osd_texts.h"

namespace {

TEST(OsdTexts, GpsTextTakesItsLettersFromTheSigns) {
    const struct {
        const wchar_t* longitude;
        const wchar_t* latitude;
        std::string text;
    } kCases[] = {
        {L"-0.1276000", L"51.5072000", "0.1276000W,51.5072000N"},
        {L"151.2093000", L"-33.8688000", "151.2093000E,33.8688000S"},
        {L"-43.1729000", L"-22.9068000", "43.1729000W,22.9068000S"},  // south of the equator reads S
        {L"0.0000000", L"0.0000000", "0.0000000W,0.0000000S"},       // 0 is neither east nor north
        {L"-0.0000000", L"0", "0.0000000W,0S"},
        {L"0.0000001", L"0.0000001", "0.0000001E,0.0000001N"},
        {L"", L"", "W,S"},                                           // no position known yet
        {L"12.5x", L"n/a", "12.5xW,n/aS"},                           // not a number: kept, not above 0
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wall::GpsOsdText(c.longitude, c.latitude), c.text);
    }
}

using OsdPlaces = workspacetest::WorkspaceTest;

TEST_F(OsdPlaces, EachTextReadsItsOwnKeysAndColour) {
    CSetting& setting = *CSetting::GetInstance();
    setting.SetIoOsdPos(11, 12, 3);
    setting.SetDriverOsdPos(21, 22, 1);
    setting.SetGpsOsdPos(31, 32, 2);
    const struct {
        wall::OsdPlace place;
        int id, left, top, position;
        COLORREF colour;
    } kCases[] = {
        {wall::InputOsdPlace(setting), 0, 11, 12, 3, 0x0000FF},
        {wall::TerminalOsdPlace(setting), 2, 21, 22, 1, 0xFFFFFF},
        {wall::GpsOsdPlace(setting), 6, 31, 32, 2, 0xFFFFFF},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.place.id, c.id);
        EXPECT_EQ(c.place.left, c.left);
        EXPECT_EQ(c.place.top, c.top);
        EXPECT_EQ(c.place.position, c.position);
        EXPECT_EQ(c.place.colour, c.colour);
    }
}

}  // namespace
