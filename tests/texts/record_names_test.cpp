// Record-file names: which paths have the recorders' name shape, which of
// them are alarm recordings, and which files a folder listing keeps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "texts/gps_tool.h"

namespace {

// 26 characters, '-' at 9, kind letter at 18.
constexpr const char* kNormalName = "H20160305-100000P1N110.264";
// Same shape as kNormalName with an A as the kind letter and a time one minute later, so the two
// sort in this order in a listing. Neither constant has a folder in front.
constexpr const char* kAlarmName = "H20160305-100100P1A110.264";

// The match returns a pointer into the caller's own string, so the test compares addresses and not
// texts. "D:\\rec\\" is seven characters long, so the name must start at path + 7. The "/x\\H..."
// row fails because the name is cut after the '/', which leaves "x\\H...", 28 characters.
TEST(RecordNamesTest, TheNameAfterTheLastSeparatorMustHaveTheRecordShape) {
    struct Case {
        std::string path;
        int nameOffset;  // -1: no match
    };
    const Case cases[] = {
        {"/data/H20160305-100000P1N110.264", 6},
        {"D:\\rec\\H20160305-100000P1N110.264", 7},
        {"/data/H20160305-100000P1N110.h264", 6},   // 27 characters
        {"/data/H20160305-100000P1N110.26", -1},    // 25
        {"/data/H20160305-100000P1N110.h2644", -1}, // 28
        {"/data/H20160305_100000P1N110.264", -1},   // no '-' at 9
        {"H20160305-100000P1N110.264", -1},         // no separator
        // The last '/' wins over a later '\'.
        {"/x\\H20160305-100000P1N110.264", -1},
        {"a\\b/H20160305-100000P1N110.264", 4},
        {"/data/", -1},
    };
    for (const Case& c : cases) {
        const char* name = CGPSTool::MatchRecordFileName(c.path.c_str());
        if (c.nameOffset < 0)
            EXPECT_EQ(name, nullptr) << c.path;
        else
            EXPECT_EQ(name, c.path.c_str() + c.nameOffset) << c.path;
    }
    EXPECT_EQ(CGPSTool::MatchRecordFileName(nullptr), nullptr);
}

TEST(RecordNamesTest, AnyKindLetterButNMarksAnAlarm) {
    EXPECT_FALSE(CGPSTool::IsAlarmRecordFile("/data/H20160305-100000P1N110.264"));
    EXPECT_TRUE(CGPSTool::IsAlarmRecordFile("/data/H20160305-100100P1A110.264"));
    EXPECT_TRUE(CGPSTool::IsAlarmRecordFile("/data/H20160305-100000P1X110.264"));
    // An A at the kind position is not enough: without a separator the path has no record name, so
    // the answer is false.
    EXPECT_FALSE(CGPSTool::IsAlarmRecordFile(kAlarmName));
    // The name is 28 characters long and fails the shape before its kind letter can count.
    EXPECT_FALSE(CGPSTool::IsAlarmRecordFile("/data/H20160305-100000P1A110.h2644"));
}

class RecordFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name keeps the folders of different tests apart. The trailing slash
        // is needed because file names are appended directly.
        folder_ = testsupport::HomeRoot() + "/" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // mkdir fails on an existing folder, so files left by an earlier run cannot slip into a
        // listing.
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    }
    void TearDown() override { testsupport::RemoveTree(folder_); }

    void Touch(const std::string& name) { testsupport::WriteFile(folder_ + name, "x"); }

    // The result keeps the scan's own order, unsorted, so the comparisons below check the order as
    // well as the names.
    std::vector<std::string> Scan(bool alarmOnly) {
        std::vector<CGPSTool::RecordFolderItem> items;
        CGPSTool::ScanRecordFolder(QString::fromStdString(folder_), items, alarmOnly);
        std::vector<std::string> paths;
        for (const auto& item : items) {
            EXPECT_EQ(item.channel, 0);
            // Cuts the folder prefix by length, which relies on the scan returning paths that
            // begin with the folder as it was passed.
            paths.push_back(item.path.substr(folder_.size()));
        }
        return paths;
    }

    std::string folder_;
};

TEST_F(RecordFolderTest, OnlyAviAndH264FilesOfTheMaskAreListedInNameOrder) {
    // Created first although its time is the latest, so creation order and name order differ.
    Touch("H20160305-100200P1N110.AVI");
    Touch("H20160305-100000P1N110.264");
    Touch("H20160305-100100P1N110.asf");
    Touch("notes.264");
    // A folder with a perfect record name must still be left out.
    ASSERT_EQ(mkdir((folder_ + "H20160305-100300P1N110.264").c_str(), 0700), 0);
    EXPECT_EQ(Scan(false), (std::vector<std::string>{"H20160305-100000P1N110.264", "H20160305-100200P1N110.AVI"}));
}

TEST_F(RecordFolderTest, AlarmOnlyKeepsRecordNamesWhoseKindIsNotN) {
    Touch(kNormalName);
    Touch(kAlarmName);
    Touch("H20160305-100200P1A1101.264");  // fits the mask, 27 characters: a record name
    Touch("H20160305-100300P1A11011.264"); // 28 characters: no record name
    EXPECT_EQ(Scan(true), (std::vector<std::string>{kAlarmName, "H20160305-100200P1A1101.264"}));
    // Without the alarm filter the 28-character name is listed too: the mask is looser than the
    // record shape.
    EXPECT_EQ(Scan(false).size(), 4u);
}

TEST_F(RecordFolderTest, AMissingFolderOrATooLongPathAddsNothing) {
    // The item already present shows that a scan appends to the list and does not clear it.
    std::vector<CGPSTool::RecordFolderItem> items{{"kept", 0}};
    CGPSTool::ScanRecordFolder(QString::fromStdString(folder_ + "missing/"), items, false);
    ASSERT_EQ(items.size(), 1u);

    std::string deep = folder_;
    // Grows by 21 characters a step until the length is at least 213. Starting below that, it ends
    // between 213 and 233, so with the 26-character name the path has 239 to 259 bytes.
    while (deep.size() + 27 < 240) {
        deep += "dddddddddddddddddddd/";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    testsupport::WriteFile(deep + kNormalName, "x");
    CGPSTool::ScanRecordFolder(QString::fromStdString(deep), items, false);
    ASSERT_EQ(items.size(), 2u);  // fits: at most 259 bytes
    // Makes the folder 235 characters long whatever the length of deep, so the file's path has 261
    // bytes, past the 259 that fit.
    const std::string tooDeep = deep + std::string(259 - deep.size() - 26 + 1, 'e') + "/";
    ASSERT_EQ(mkdir(tooDeep.c_str(), 0700), 0);
    testsupport::WriteFile(tooDeep + kNormalName, "x");
    CGPSTool::ScanRecordFolder(QString::fromStdString(tooDeep), items, false);
    EXPECT_EQ(items.size(), 2u);
}

}  // namespace
