// The speed text, the sensor scaling, the alarm-type names, the position
// texts and the compass sector.
#include <gtest/gtest.h>

#include <utility>

#include "app/language.h"
#include "app/setting.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "texts/telemetry_texts.h"

namespace {

// The second argument picks the unit text and leaves the number alone: 57 stays 5.7 with unit 2.
TEST(TelemetryTextsTest, SpeedTextInTenthsWithItsUnit) {
    EXPECT_EQ(FormatSpeedText(1234, 0), QStringLiteral("123.4 km/h"));
    EXPECT_EQ(FormatSpeedText(0, 0), QStringLiteral("0.0 km/h"));
    EXPECT_EQ(FormatSpeedText(57, 2), QStringLiteral("5.7 mp/h"));
}

// The rows follow 127 - axis * 25.4 / scale, held to 0..255. Axis 1 at scale 2 gives 127 - 12.7 =
// 114.3; axis -6 at scale 1 would give 279.4 and is held at 255; axis 10 would give -127 and
// becomes 0. A scale of 0 yields the middle value 127 instead of a division, and a negative scale
// flips the direction.
TEST(TelemetryTextsTest, SensorAxisScaledToAByte) {
    struct Case {
        int16_t axis, scale;
        double value;
    };
    const Case cases[] = {
        {0, 1, 127}, {1, 1, 101.6}, {-5, 1, 254}, {-6, 1, 255}, {10, 1, 0},
        {-32768, 1, 0}, {7, 0, 127}, {1, 2, 114.3}, {2, -1, 177.8},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ScaleAccelToByte(c.axis, c.scale), c.value, 1e-9) << c.axis << '/' << c.scale;
}

}  // namespace

namespace {

// Texts that are their own numbers, so a name shows which text it used.
class AlarmTypeNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = testsupport::HomeRoot() + "/alarm_numbers.lng";
        std::string texts = "[STRING]\n";
        // Five single texts, then the run 293013 to 293026, one for each code from 1101 to 1114.
        for (int id : {10160, 10024, 10025, 10026, 10038}) texts += std::to_string(id) + "=" + std::to_string(id) + "\n";
        for (int id = 293013; id <= 293026; ++id) texts += std::to_string(id) + "=" + std::to_string(id) + "\n";
        testsupport::WriteFile(path, texts);
        ASSERT_TRUE(CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(path)));
    }
    // The language object is shared through GetInstance, so it is released here to keep these
    // numeric texts out of later tests.
    void TearDown() override { CLanguage::Release(); }
};

// Codes 1001 to 1008 are inputs: a custom name, or "I/O_" and code - 1000 when it is null or
// empty, goes before text 10160. So 1005 gives "I/O_5" + "10160". Code 1009 ignores the custom
// name. Codes 1101 to 1114 map to 293013 + (code - 1101), and the codes just outside that range
// fall back to 10160.
TEST_F(AlarmTypeNameTest, EachCodeRangeTakesItsText) {
    struct Case {
        AlarmTypeCode code;
        const char* custom;
        const char* name;
    };
    const Case cases[] = {
        {1005, nullptr, "I/O_510160"}, {1005, "", "I/O_510160"}, {1005, "Door", "Door10160"},
        {1001, "Rear", "Rear10160"},   {1008, nullptr, "I/O_810160"}, {1009, "Ignored", "10160"},
        {1012, nullptr, "10160"},      {1017, nullptr, "10024"},      {1020, "x", "10038"},
        {1021, nullptr, "10160"},      {1101, nullptr, "293013"},     {1114, nullptr, "293026"},
        {1115, nullptr, "10160"},      {1000, nullptr, "10160"},      {-1, nullptr, "10160"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAlarmTypeNameA(c.code, c.custom), QString::fromUtf8(c.name)) << c.code;
        // A QString overload has no null pointer to receive, so null becomes an empty string here;
        // both overloads must then give the same text.
        const QString wide = c.custom ? QString::fromUtf8(c.custom) : QString();
        EXPECT_EQ(FormatAlarmTypeName(c.code, wide), QString::fromUtf8(c.name)) << c.code;
    }
}

TEST_F(AlarmTypeNameTest, ARecordedNameIsReadAsUtf8WithinItsField) {
    EXPECT_EQ(FormatAlarmTypeNameA(1002, "T\xc3\xbcr"), QStringLiteral("T\u00fcr10160"));
    const std::string unterminated(300, 'n');
    // Of the 300 letters 260 are kept, and the five digits of "10160" follow them.
    EXPECT_EQ(FormatAlarmTypeNameA(1002, unterminated.c_str()).size(), 260 + 5);
}

}  // namespace

namespace {

// The rows fit (degrees + 22) / 45 in whole numbers, modulo 8. 22 gives 44 / 45 = 0 and 23 gives
// 45 / 45 = 1; 338 gives 8, which wraps to 0. Negative headings divide toward zero: -23 gives -1 /
// 45 = 0, while -67 gives -1, sector 7.
TEST(CompassIndexTest, EachSectorCoversFortyFiveDegreesAroundItsCentre) {
    const std::pair<int, int> cases[] = {{0, 0},   {22, 0},  {23, 1},  {67, 1},  {68, 2},  {112, 2},
                                         {157, 3}, {158, 4}, {202, 4}, {247, 5}, {292, 6}, {293, 7},
                                         {337, 7}, {338, 0}, {359, 0}, {-22, 0}, {-23, 0}, {-67, 7}};
    for (const auto& [degrees, sector] : cases) EXPECT_EQ(HeadingToCompassIndex(degrees), sector) << degrees;
}

// Fresh settings whose map type and fix switch each case sets.
class GpsPositionTest : public ::testing::Test {
protected:
    // Released before and after, so settings from another test cannot change the position texts
    // and none from here stay behind.
    void SetUp() override { CSetting::Release(); }
    void TearDown() override { CSetting::Release(); }
    static ZIDERO_GPS_INFO Fix(uint32_t valid, double longitude, double latitude) {
        // Value-initialised, so the fields not set below are zero.
        ZIDERO_GPS_INFO gps{};
        gps.valid = valid;
        gps.longitude = longitude;
        gps.latitude = latitude;
        return gps;
    }
};

TEST_F(GpsPositionTest, SevenSignedDecimalsWithoutCorrection) {
    QString longitude = QStringLiteral("old"), latitude = QStringLiteral("old");
    // Without a fix the call returns false and must leave both output strings untouched, which the
    // "old" texts reveal.
    EXPECT_FALSE(FormatGpsPosition(Fix(0, 1, 2), longitude, latitude));
    EXPECT_EQ(longitude, QStringLiteral("old"));
    EXPECT_EQ(latitude, QStringLiteral("old"));

    ASSERT_TRUE(FormatGpsPosition(Fix(1, 113.9412345678, -22.5), longitude, latitude));
    EXPECT_EQ(longitude, QStringLiteral("113.9412346"));
    EXPECT_EQ(latitude, QStringLiteral("-22.5000000"));
    // A valid value of 7 counts as a fix just as 1 does. The longitude rounds to zero at seven
    // decimals but keeps its minus sign.
    ASSERT_TRUE(FormatGpsPosition(Fix(7, -0.00000004, 0), longitude, latitude));
    EXPECT_EQ(longitude, QStringLiteral("-0.0000000"));
    EXPECT_EQ(latitude, QStringLiteral("0.0000000"));
}

}  // namespace
