// The speed text, the sensor scaling and the alarm-type names.
#include <gtest/gtest.h>

#include "app/language.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "views/telemetry_texts.h"

namespace {

// The speed comes in tenths, so 1234 reads 123.4, and the decimal is written even for 0.
TEST(TelemetryTextsTest, SpeedTextInTenthsWithItsUnit) {
    EXPECT_EQ(FormatSpeedText(1234, 0), QStringLiteral("123.4 km/h"));
    EXPECT_EQ(FormatSpeedText(0, 0), QStringLiteral("0.0 km/h"));
    EXPECT_EQ(FormatSpeedText(57, 2), QStringLiteral("5.7 mp/h"));
}

TEST(TelemetryTextsTest, SensorAxisScaledToAByte) {
    struct Case {
        int16_t axis, scale;
        double value;
    };
    // The byte is 127 - 25.4 * axis / scale, held within 0..255: -5 gives 254, -6 would give 279.4
    // and stops at 255, and 10 stops at 0. Scale 0 gives the middle, 127. The lowest value,
    // -32768, is a case of its own and gives 0.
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
        for (int id : {10160, 10024, 10025, 10026, 10038}) texts += std::to_string(id) + "=" + std::to_string(id) + "\n";
        // Fourteen texts, one for each of the codes 1101 to 1114 in the same order.
        for (int id = 293013; id <= 293026; ++id) texts += std::to_string(id) + "=" + std::to_string(id) + "\n";
        testsupport::WriteFile(path, texts);
        ASSERT_TRUE(CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(path)));
    }
    // The language object is shared by the whole process; left alone, it would hand these number
    // texts to later tests.
    void TearDown() override { CLanguage::Release(); }
};

TEST_F(AlarmTypeNameTest, EachCodeRangeTakesItsText) {
    struct Case {
        AlarmTypeCode code;
        const char* custom;
        const char* name;
    };
    // 1001 to 1008 are numbered inputs: a custom name, or "I/O_" and the code less 1000 when it is
    // null or empty, goes before text 10160. Other codes ignore the custom name. 1101 to 1114 map
    // to 293013 + (code - 1101), so 1114 gives 293026, and codes outside the known ranges fall
    // back to 10160.
    const Case cases[] = {
        {1005, nullptr, "I/O_510160"}, {1005, "", "I/O_510160"}, {1005, "Door", "Door10160"},
        {1001, "Rear", "Rear10160"},   {1008, nullptr, "I/O_810160"}, {1009, "Ignored", "10160"},
        {1012, nullptr, "10160"},      {1017, nullptr, "10024"},      {1020, "x", "10038"},
        {1021, nullptr, "10160"},      {1101, nullptr, "293013"},     {1114, nullptr, "293026"},
        {1115, nullptr, "10160"},      {1000, nullptr, "10160"},      {-1, nullptr, "10160"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAlarmTypeNameA(c.code, c.custom), QString::fromUtf8(c.name)) << c.code;
        const QString wide = c.custom ? QString::fromUtf8(c.custom) : QString();
        EXPECT_EQ(FormatAlarmTypeName(c.code, wide), QString::fromUtf8(c.name)) << c.code;
    }
}

TEST_F(AlarmTypeNameTest, ARecordedNameIsReadAsUtf8WithinItsField) {
    EXPECT_EQ(FormatAlarmTypeNameA(1002, "T\xc3\xbcr"), QStringLiteral("T\u00fcr10160"));
    // Longer than the name field: reading stops after 260 bytes, and the five digits of 10160
    // follow.
    const std::string unterminated(300, 'n');
    EXPECT_EQ(FormatAlarmTypeNameA(1002, unterminated.c_str()).size(), 260 + 5);
}

}  // namespace
