// The description written beside a converted file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "outside/zentho/convert/description_file.h"

namespace {

// A description filled by hand is turned into text and compared as a whole, so labels, line order
// and line ends are fixed as well as the values. The rule for the file's path is tested
// separately.
TEST(DescriptionFileTest, ListsEveryItemInUtf8) {
    zentho::Description description;
    // Channels count from 0 here and from 1 in the text: 3 is printed as channel 4.
    description.sources = {{"/rec/H20160307-120000-01N.264", 0}, {"/rec/H20160307-120000-02N.264", 3}};
    SYSTEMTIME start{};
    start.wYear = 2016;
    start.wMonth = 3;
    start.wDay = 7;
    start.wHour = 23;
    start.wMinute = 59;
    start.wSecond = 58;
    // Offsets are milliseconds after start: 1500 gives 23:59:59.500, and 62000 passes midnight to
    // 00:01:00.000 on the next day.
    description.from = zentho::ClockTimeAfter(start, 1500);
    description.to = zentho::ClockTimeAfter(start, 62000);
    description.userName = "inspector";
    description.toolTip = "Route 7, morning";
    description.hasTerminal = true;
    // The literal is split because the A would otherwise be read as part of the hex escape before
    // it.
    std::memcpy(description.terminal.texts[0], "\xBE\xA9" "A12345", 8);  // code page 936
    std::memcpy(description.terminal.texts[1], "BUS 12", 6);
    std::memcpy(description.terminal.texts[2], "\xC3\xA9t\xC3\xA9", 6);  // UTF-8 already
    // Fills the field to its last byte, so reading must stop at the field's size, after 20
    // letters.
    std::memset(description.terminal.texts[3], 'R', sizeof description.terminal.texts[3]);  // no terminator
    std::memcpy(description.terminal.text5, "V1.0", 4);

    EXPECT_EQ(zentho::DescriptionText(description),
              "Source: /rec/H20160307-120000-01N.264, channel 1\n"
              "Source: /rec/H20160307-120000-02N.264, channel 4\n"
              "Range: 2016-03-07 23:59:59.500 - 2016-03-08 00:01:00.000\n"
              "User: inspector\n"
              "Comment: Route 7, morning\n"
              "Device: \xE4\xBA\xAC" "A12345\n"
              "Device: BUS 12\n"
              "Device: \xC3\xA9t\xC3\xA9\n"
              "Device: " + std::string(20, 'R') + "\n"
              "Device: V1.0\n");
}

TEST(DescriptionFileTest, SitsBesideTheOutputUnderItsBaseName) {
    EXPECT_EQ(DescriptionPathOf("/out/a.b/clip.mp4"), "/out/a.b/clip.txt");
    // The dot in the folder name is not taken for an extension.
    EXPECT_EQ(DescriptionPathOf("/out/a.b/clip"), "/out/a.b/clip.txt");
}

}  // namespace
