// Record colours from the user's RecordCof.ini, seeded from the program
// folder's default.
#include "app/record_color_mgr.h"

#include "platform/gui/gdi_types.h"
#include "tests/app/app_test_home.h"

namespace {

// A COLORREF holds blue, green and red from the high byte down: 0xA5 is blue 165, 0x6E green 110
// and 0x3A red 58.
constexpr COLORREF kDefault = 0xA56E3A;

class RecordColorMgrTest : public apptest::AppTest {
protected:
    std::string ColourFile() const { return UserFile("RecordCof.ini"); }
    // Reads the file directly instead of asking a manager, so a test can tell what was written
    // from what is only held in memory. A missing key gives no value.
    std::optional<std::wstring> StoredColour(int type) const {
        return core::ReadProfileString(ColourFile(), L"COLOR", std::to_wstring(type));
    }
};

// Both ranges of types that can have a colour, 1001 to 1020 and 1101 to 1114, together with the
// values just outside their ends and a few far away.
std::vector<AlarmTypeCode> EveryType() {
    std::vector<AlarmTypeCode> types{-1, 0, 1000, 1021, 1100, 1115, 2000};
    for (AlarmTypeCode type = 1001; type <= 1020; ++type) types.push_back(type);
    for (AlarmTypeCode type = 1101; type <= 1114; ++type) types.push_back(type);
    return types;
}

TEST_F(RecordColorMgrTest, WithoutAFileEveryTypeHasTheDefaultColour) {
    CRecordColorMgr colours;
    for (AlarmTypeCode type : EveryType()) EXPECT_EQ(colours.GetColor(type), kDefault) << type;
    // GetColor was called for 41 types before this line, so the count also shows that looking up a
    // colour adds no entry. The sixteen types present from the start are 1001 to 1008, 1017 to
    // 1020 and 1101 to 1104.
    EXPECT_EQ(colours.GetCount(), 16);
    EXPECT_EQ(colours.GetNormalColor(), 0x42C97Bu);
    EXPECT_EQ(gui::ToQColor(colours.GetNormalColor()), QColor(123, 201, 66));
    EXPECT_EQ(gui::ToQColor(kDefault), QColor(58, 110, 165));
    EXPECT_EQ(colours.GetNormalName(), QStringLiteral("normal"));
}

TEST_F(RecordColorMgrTest, TheProgramFoldersDefaultIsSeededAndRead) {
    apptest::WriteFile(ProgramFile("RecordCof.ini"),
                       "[COLOR]\r\n1001=255\r\n1017=65280\r\n1104=16711680\r\n1105=4376955\r\n"
                       "1050=1\r\n1115=2\r\n");
    CRecordColorMgr colours;
    // Constructing the manager is enough to copy the default file, byte for byte, including the
    // keys that are ignored when reading.
    EXPECT_EQ(apptest::ReadFile(ColourFile()), apptest::ReadFile(ProgramFile("RecordCof.ini")));
    EXPECT_EQ(colours.GetColor(1001), 255u);
    EXPECT_EQ(colours.GetColor(1017), 65280u);
    EXPECT_EQ(colours.GetColor(1104), 16711680u);
    EXPECT_EQ(colours.GetColor(1105), 4376955u);
    EXPECT_EQ(colours.GetColor(1002), kDefault);
    // Keys of types no colour can be chosen for are not read.
    EXPECT_EQ(colours.GetColor(1050), kDefault);
    EXPECT_EQ(colours.GetColor(1115), kDefault);
    // Sixteen fixed entries plus 1105, which is outside them but may have a colour; 1050 and 1115
    // add none.
    EXPECT_EQ(colours.GetCount(), 17);
}

TEST_F(RecordColorMgrTest, ADefaultFileOfTheSixteenTypesGivesSixteenEntries) {
    std::string file = "[COLOR]\n";
    // Every type gets a different value, for example 7140 for 1020, so a colour stored under the
    // wrong type would be noticed.
    for (int type : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1017, 1018, 1019, 1020, 1101,
                     1102, 1103, 1104})
        file += std::to_string(type) + "=" + std::to_string(type * 7) + "\n";
    apptest::WriteFile(ProgramFile("RecordCof.ini"), file);
    CRecordColorMgr colours;
    EXPECT_EQ(colours.GetCount(), 16);
    EXPECT_EQ(colours.GetColor(1020), 1020u * 7);
    EXPECT_EQ(colours.GetColorMap().size(), 16u);
}

TEST_F(RecordColorMgrTest, AChosenColourIsWrittenAtOnceAndReadBackForEveryType) {
    {
        CRecordColorMgr colours;
        colours.SetColor(1003, RGB(1, 2, 3));
        // The file holds the decimal number: RGB(1, 2, 3) is 0x030201, stored as 197121. It is
        // read while the manager still exists, so the write cannot have waited for its
        // destruction.
        EXPECT_EQ(StoredColour(1003), std::to_wstring(0x030201));
        EXPECT_EQ(colours.GetColor(1003), COLORREF{0x030201});
        // None of these four is among the sixteen, so each adds an entry and the count becomes 20,
        // while 1003 above only changed an existing one.
        for (AlarmTypeCode type : {1009, 1016, 1105, 1114}) colours.SetColor(type, 4000u + type);
        EXPECT_EQ(colours.GetColor(1105), 5105u);
        EXPECT_EQ(colours.GetCount(), 20);
        EXPECT_EQ(StoredColour(1105), L"5105");
    }
    // The first manager is gone by now, so everything this one knows beyond the defaults comes
    // from the file.
    CRecordColorMgr restarted;
    EXPECT_EQ(restarted.GetColor(1003), COLORREF{0x030201});
    for (AlarmTypeCode type : {1009, 1016, 1105, 1114})
        EXPECT_EQ(restarted.GetColor(type), 4000u + type) << type;
    EXPECT_EQ(restarted.GetCount(), 20);
    EXPECT_EQ(restarted.GetColorMap(),
              (CRecordColorMgr::ColorMap{
                  {1001, kDefault}, {1002, kDefault}, {1003, 0x030201}, {1004, kDefault},
                  {1005, kDefault}, {1006, kDefault}, {1007, kDefault}, {1008, kDefault},
                  {1009, 5009},     {1016, 5016},     {1017, kDefault}, {1018, kDefault},
                  {1019, kDefault}, {1020, kDefault}, {1101, kDefault}, {1102, kDefault},
                  {1103, kDefault}, {1104, kDefault}, {1105, 5105},     {1114, 5114}}));
}

}  // namespace
