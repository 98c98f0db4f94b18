// The module's log: the host program's name and "unknow" in the file name,
// one line for each export that searches or opens, none for each frame.
#include <regex>

#include <gtest/gtest.h>

#include "tests/plugins/rec/rec_test_support.h"

namespace rectest {
namespace {

TEST(ModuleLogTest, TracedExportsLogTheirNamesAndFramesLogNothing) {
    const std::string folder = FreshFolder("logged");
    const std::string path = Write(folder, recfixture::RecordName('H', 10, 0, 0, 1));
    Module().ZIDERO_CheckFileName(path.c_str());
    Module().ZIDERO_SearchFile(folder.c_str(), nullptr, nullptr);
    {
        OpenedFile file(path);
        file.ReadAll();
        Module().ZIDERO_FESeekIFrame(file.Handle(), 0);
    }

    const std::string prefix = "plugins_rec_tests----unknow----";
    const std::vector<std::string> files = ModuleLogFiles(prefix);
    ASSERT_EQ(files.size(), 1u);
    const std::regex name(prefix + R"(\d{4}-\d\d-\d\d \d\d-\d\d-\d\d----\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.log)");
    EXPECT_TRUE(std::regex_match(files[0], name)) << files[0];
    for (const char* text : {"ZIDERO_Initialize", "ZIDERO_CheckFileName", "ZIDERO_SearchFile",
                             "ZIDERO_SearchFile 0", "ZIDERO_FEOpenFile"})
        EXPECT_GE(CountLogLinesEndingWith(prefix, std::string("   ") + text), 1) << text;
    for (const std::string& line : ModuleLogLines(prefix)) {
        EXPECT_EQ(line.find("ReadFrame"), std::string::npos) << line;
        EXPECT_EQ(line.find("SeekIFrame"), std::string::npos) << line;
        EXPECT_EQ(line.find("CloseFile"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace rectest
