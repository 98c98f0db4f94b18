// The device texts on the event panel, on the picture and in the report,
// from fields in UTF-8, in the legacy code page and without a terminator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "workspace/wall/terminal_texts.h"

namespace {

// Up to the field's size, without a terminator when the text fills it.
template <size_t N>
void PutTerminalField(char (&field)[N], const char* text) {
    std::memcpy(field, text, std::min(std::strlen(text), N));
}

ZIDERO_TERMINAL_INFO TerminalWith(const char* at0, const char* at40, const char* at60) {
    ZIDERO_TERMINAL_INFO terminal{};
    PutTerminalField(terminal.texts[0], at0);
    PutTerminalField(terminal.texts[2], at40);
    PutTerminalField(terminal.texts[3], at60);
    PutTerminalField(terminal.texts[1], "never shown");
    PutTerminalField(terminal.text5, "unused");
    return terminal;
}

TEST(TerminalTexts, PanelOsdAndDriverTexts) {
    const struct {
        const char *at0, *at40, *at60;
        std::wstring device, driver;
        std::string osd;
    } kCases[] = {
        {"unit 0", "bus 12", "Lee", L"bus 12", L"Lee", "bus 12, Lee"},
        {"unit 0", "", "Lee", L"unit 0", L"Lee", "Lee"},  // the name falls back; the picture does not
        {"", "", "", L"", L"", ""},
        {"", "bus 12", "", L"bus 12", L"", "bus 12, "},
        {"", "\xE5\xB7\xB4\xE5\xA3\xAB", "\xD6\xD0\xCE\xC4", L"巴士", L"中文", "巴士, 中文"},  // UTF-8, then code page 936
        // Full fields without a terminator end at their own size.
        {"", "ABCDEFGHIJKLMNOPQRST", "abcdefghijklmnopqrst", L"ABCDEFGHIJKLMNOPQRST", L"abcdefghijklmnopqrst",
         "ABCDEFGHIJKLMNOPQRST, abcdefghijklmnopqrst"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.osd);
        const ZIDERO_TERMINAL_INFO terminal = TerminalWith(c.at0, c.at40, c.at60);
        const auto [device, driver] = wall::TerminalPanelTexts(terminal);
        EXPECT_EQ(device, c.device);
        EXPECT_EQ(driver, c.driver);
        EXPECT_EQ(wall::TerminalDriverText(terminal), c.driver);
        EXPECT_EQ(wall::TerminalOsdText(terminal, true), c.osd);
        EXPECT_EQ(wall::TerminalOsdText(terminal, false), "");
    }
}

TEST(TerminalTexts, TextAtEachFieldOffsetEndsWithItsField) {
    ZIDERO_TERMINAL_INFO terminal = TerminalWith("unit 0", "bus 12", "Lee");
    PutTerminalField(terminal.texts[1], "ABCDEFGHIJKLMNOPQRSTUVW");  // fills the field, no terminator
    PutTerminalField(terminal.text5, "0123456789abc");             // the same, flags byte next
    terminal.deviceFlags = 'Z';
    const struct {
        int offset;
        std::wstring text;
    } kCases[] = {
        {0, L"unit 0"}, {20, L"ABCDEFGHIJKLMNOPQRST"}, {40, L"bus 12"}, {60, L"Lee"}, {80, L"0123456789"},
        {-20, L""},     {10, L""},                     {100, L""},       {90, L""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(wall::TerminalTextAt(terminal, c.offset), c.text) << c.offset;
    }
}

}  // namespace
