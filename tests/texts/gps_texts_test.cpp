// The heading, speed, distance, state and position texts and the map's tip,
// with the position correction dispatched by map type through the map view's
// call table.
#include <gtest/gtest.h>

#include <QTextDocument>

#include <vector>

#include "tests/app/app_test_home.h"
#include "tests/views/numbered_language.h"
#include "texts/gps_tool.h"
#include "texts/marrowin_calls.h"

namespace {

// Compares the texts of CGPSTool with exact strings, using language entries that show up as T and
// a number, so the expectations name the entry and not its wording. Each test starts with loaded
// settings and this language. Fix builds the position that goes in, and CorrectionLog stands in
// for two map calls where a test must see which of them ran. The map type and the fix switch live
// in the CSetting singleton, so tests that depend on them set them before formatting.
class GpsTextsTest : public apptest::AppTest {
protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        LoadSettings();
        viewstest::UseNumberedLanguage();
    }
};

// Fields not named here are zero, so a test only adds the speed, heading or distance it needs.
ZIDERO_GPS_INFO Fix(double longitude, double latitude) {
    ZIDERO_GPS_INFO gps{};
    gps.valid = 1;
    gps.longitude = longitude;
    gps.latitude = latitude;
    return gps;
}

TEST_F(GpsTextsTest, CompassHeadingSpeedAndDistanceTexts) {
    // Pairs around the sector edges: 22 still has the first word and 23 the second, while 337 has
    // the last and 338 wraps to the first. 360 reads like 0.
    const std::pair<int, const char*> compass[] = {{22, "T20077"},  {23, "T20078"},  {337, "T20084"},
                                                   {338, "T20077"}, {359, "T20077"}, {360, "T20077"}};
    for (auto [degrees, word] : compass) EXPECT_EQ(CGPSTool::FormatCompassText(degrees), QString(word)) << degrees;
    // Sectors are 45 degrees wide, so the one centred on 90 reaches up to 112.5 and 112 still has
    // index 2.
    EXPECT_EQ(CGPSTool::HeadingToCompassIndex(112), 2);
    EXPECT_EQ(CGPSTool::FormatHeadingText(1, 90), QStringLiteral("T20079"));
    EXPECT_EQ(CGPSTool::FormatHeadingText(0, 90), QStringLiteral("T20085"));

    // The speed is in tenths: 123 is 12.3. With unit 1 the tip is expected to drop the fraction
    // and show 12.00.
    EXPECT_EQ(CGPSTool::FormatTipSpeedText(123, 1, 1, 0), QStringLiteral("12.00 mp/h(T20077)"));
    EXPECT_EQ(CGPSTool::FormatTipSpeedText(123, 0, 0, 0), QStringLiteral("12.30 km/h(T20085)"));
    EXPECT_EQ(CGPSTool::FormatTipSpeedText(123, 2, 1, 180), QStringLiteral("12.30 km/h(T20081)"));
    // The unit codes are not interchangeable: 2 gives mp/h here but km/h in the tip text above.
    EXPECT_EQ(CGPSTool::FormatSpeedText(123, 2), QStringLiteral("12.3 mp/h"));

    // The distance is divided by 1000 and rounded to two decimals, so 12345 gives 12.35. The
    // second argument changes the unit's name without converting the number: 1500 stays 1.50.
    EXPECT_EQ(CGPSTool::FormatDistanceText(12345, 0), QStringLiteral("12.35 km"));
    EXPECT_EQ(CGPSTool::FormatDistanceText(1500, 1), QStringLiteral("1.50 mp"));
    EXPECT_EQ(CGPSTool::FormatDistanceText(0, 0), QStringLiteral("0.00 km"));
}

TEST_F(GpsTextsTest, StatesAreListedInOrderAndAnAppendedAnsiTextIsConverted) {
    const struct {
        uint8_t bytes[3];
        // A first byte of 1 or 5 gives T62006 and 0 gives T62007. A third byte of 3 yields both
        // T63001 and T63002, and 2 only the latter.
        const char* states;
    } cases[] = {{{1, 0, 3}, "T62006,T63001,T63002"}, {{0, 0, 0}, "T62007"}, {{5, 9, 2}, "T62006,T63000,T63002"}};
    for (const auto& c : cases) {
        ZIDERO_EXTRA_INFO status{};
        std::copy(std::begin(c.bytes), std::end(c.bytes), status.statusBytes);
        // The preset text shows that collecting states leaves the alarms argument untouched.
        QString states, alarms = QStringLiteral("kept");
        CGPSTool::CollectStateTexts(status, states, alarms);
        EXPECT_EQ(states, QString(c.states));
        EXPECT_EQ(alarms, QStringLiteral("kept"));
    }
    QString text = QStringLiteral("a");
    // Equal addresses prove that the call returns the very string it was given. The two bytes C3
    // A9 are the UTF-8 form of one character.
    EXPECT_EQ(&CGPSTool::CStringAppendA(text, "b\xc3\xa9"), &text);
    EXPECT_EQ(text, QStringLiteral("ab\u00e9"));
}

TEST_F(GpsTextsTest, PositionTextsWithTheirHemispheres) {
    // The old texts reveal whether a refused fix still writes to its outputs.
    QString longitude = QStringLiteral("old"), latitude = QStringLiteral("old"), eastWest, northSouth;
    ZIDERO_GPS_INFO invalid = Fix(1, 2);
    invalid.valid = 0;
    EXPECT_FALSE(CGPSTool::FormatGpsPosition(invalid, longitude, latitude));
    EXPECT_FALSE(CGPSTool::FormatGpsPositionNSEW(invalid, longitude, latitude, eastWest, northSouth));
    EXPECT_EQ(longitude, QStringLiteral("old"));

    // The sign moves into the letter: -0.1276 becomes 0.1276000 with W, always with seven
    // decimals.
    ASSERT_TRUE(CGPSTool::FormatGpsPositionNSEW(Fix(-0.1276, 51.5072), longitude, latitude, eastWest, northSouth));
    EXPECT_EQ(longitude + eastWest + latitude + northSouth, QStringLiteral("0.1276000W51.5072000N"));
    // A longitude of exactly zero is expected on the west side.
    ASSERT_TRUE(CGPSTool::FormatGpsPositionNSEW(Fix(0.0, -33.5), longitude, latitude, eastWest, northSouth));
    EXPECT_EQ(longitude + eastWest + latitude + northSouth, QStringLiteral("0.0000000W33.5000000S"));
    // Without letters the sign has to stay in the number.
    ASSERT_TRUE(CGPSTool::FormatGpsPosition(Fix(-0.1276, 51.5072), longitude, latitude));
    EXPECT_EQ(longitude + QLatin1Char(' ') + latitude, QStringLiteral("-0.1276000 51.5072000"));
}

TEST_F(GpsTextsTest, TheTipEscapesTheRecordingsTextsAndShowsThemLiterally) {
    ZIDERO_GPS_INFO gps = Fix(-0.1276, 51.5072);
    gps.speed = 1234;  // hundredths: 123 tenths
    // Also in hundredths: 9000 is 90 degrees, hence T20079 in the tip.
    gps.heading = 9000;
    gps.drivenDistance = 12345;
    ZIDERO_EXTRA_INFO status{};
    status.statusBytes[0] = 1;
    status.speedValid = 1;
    // SYSTEMTIME has the day of the week before the day, so the 0 is the weekday and the 5 the day
    // of the month.
    const SYSTEMTIME time{2016, 3, 0, 5, 10, 20, 30, 0};
    const QString driver = QStringLiteral("<b>A&B</b>");
    const QString tip = CGPSTool::FormatGpsTip(gps, status, time, &driver);
    // The position line puts latitude first, and the T10160 line stays even though its value is
    // empty.
    EXPECT_EQ(tip, QStringLiteral("<span class ='b'>T10153:</span>2016-03-05 10:20:30<br/>"
                                  "<span class ='b'>T11180:</span>12.35 km<br/>"
                                  "<span class ='b'>T11112:</span>12.30 km/h(T20079)<br/>"
                                  "<span class ='b'>T11111:</span>&lt;b&gt;A&amp;B&lt;/b&gt;<br/>"
                                  "<span class ='b'>T10037:</span>51.5072000N, 0.1276000W<br/>"
                                  "<span class ='b'>T10160:</span><br/>"
                                  "<span class ='b'>T10157:</span>T62006<br/>"));
    // Rendering the HTML turns the entities back into characters, so the driver's name must
    // reappear as typed, with its tags as plain text.
    QTextDocument shown;
    shown.setHtml(tip);
    EXPECT_TRUE(shown.toPlainText().contains(QStringLiteral("T11111:<b>A&B</b>"))) << shown.toPlainText().toStdString();

    // A distance of zero drops the whole line, label included; this call also passes no driver.
    gps.drivenDistance = 0;
    EXPECT_FALSE(CGPSTool::FormatGpsTip(gps, status, time, nullptr).contains(QStringLiteral("T11180")));
}

// Records the correction calls and answers with values that show which ran.
struct CorrectionLog {
    // Static functions have no object to keep a log in, so the list is shared and has to be
    // cleared before each case.
    static inline std::vector<std::string> calls;
    // Adds 1 and 2, while Convert adds 3 and 4. Four different offsets expose a wrong call as well
    // as swapped axes.
    static int Fix(double longitude, double latitude, double* x, double* y) {
        calls.push_back("fix");
        *x = longitude + 1;
        *y = latitude + 2;
        return 0;
    }
    static int Convert(int mode, double longitude, double latitude, int target, double* x, double* y) {
        calls.push_back("convert " + std::to_string(mode) + " " + std::to_string(target));
        *x = longitude + 3;
        *y = latitude + 4;
        return 0;
    }
};

TEST_F(GpsTextsTest, TheMapTypeAndFixSwitchChooseTheCorrection) {
    // Starts from the library's table and replaces just the two correction entries.
    MarrowinCalls calls = MarrowinCalls::Library();
    calls.fixGps = CorrectionLog::Fix;
    calls.convertGps = CorrectionLog::Convert;
    ScopedMarrowinCalls scoped(calls);
    // Types 0 and 9 call fix only with the switch on, 3 converts either way, and 1 and 8 stay
    // uncorrected. With fix, 113.91234 + 1 shows as 114.9123400.
    const struct {
        int type, fix;
        const char* call;  // "" for none
        const char* longitude;
        const char* latitude;
    } cases[] = {
        {0, 0, "", "113.9123400", "22.5432100"},          {0, 1, "fix", "114.9123400", "24.5432100"},
        {1, 0, "", "113.9123400", "22.5432100"},          {1, 1, "", "113.9123400", "22.5432100"},
        {3, 0, "convert 0 2", "116.9123400", "26.5432100"}, {3, 1, "convert 0 2", "116.9123400", "26.5432100"},
        {8, 0, "", "113.9123400", "22.5432100"},          {8, 1, "", "113.9123400", "22.5432100"},
        {9, 0, "", "113.9123400", "22.5432100"},          {9, 1, "fix", "114.9123400", "24.5432100"},
    };
    for (const auto& c : cases) {
        CSetting::GetInstance()->SetMapOptions(c.type, 0, c.fix);
        CorrectionLog::calls.clear();
        QString longitude, latitude;
        ASSERT_TRUE(CGPSTool::FormatGpsPosition(Fix(113.91234, 22.54321), longitude, latitude));
        EXPECT_EQ(longitude, QString(c.longitude)) << c.type << '/' << c.fix;
        EXPECT_EQ(latitude, QString(c.latitude)) << c.type << '/' << c.fix;
        const std::vector<std::string> expected = *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
        EXPECT_EQ(CorrectionLog::calls, expected) << c.type << '/' << c.fix;
    }

    // West and south: the corrected values take the hemisphere's sign away,
    // and the letters stay those of the fix.
    CSetting::GetInstance()->SetMapOptions(0, 0, 1);
    QString longitude, latitude, eastWest, northSouth;
    // Fix turns -10.5 into -9.5 and -20.25 into -18.25, which appear as 9.5 W and 18.25 S.
    ASSERT_TRUE(CGPSTool::FormatGpsPositionNSEW(Fix(-10.5, -20.25), longitude, latitude, eastWest, northSouth));
    EXPECT_EQ(longitude + eastWest + latitude + northSouth, QStringLiteral("9.5000000W18.2500000S"));
}

TEST_F(GpsTextsTest, TheRealMapViewLeavesEveryTypesTextsPlain) {
    // The switch is on and no entry is replaced here, so even the types that corrected above must
    // show the plain input.
    for (int type : {0, 1, 2, 3, 8, 9}) {
        CSetting::GetInstance()->SetMapOptions(type, 0, 1);
        QString longitude, latitude;
        ASSERT_TRUE(CGPSTool::FormatGpsPosition(Fix(113.91234, 22.54321), longitude, latitude)) << type;
        EXPECT_EQ(longitude + QLatin1Char(' ') + latitude, QStringLiteral("113.9123400 22.5432100")) << type;
    }
    double x = 0, y = 0;
    EXPECT_EQ(CGPSTool::MapFixGps(1.5, 2.5, x, y), 0);
    // 1.5 + 2.5 is 4.0, so the sum shows that no offset was added.
    EXPECT_EQ(x + y, 4.0);
    EXPECT_EQ(CGPSTool::MapConvertGps(0, 1.5, 2.5, 2, x, y), 0);
    // Mode 1 returns 1 instead of 0, and the sum after it is still 4.0.
    EXPECT_EQ(CGPSTool::MapConvertGps(1, 1.5, 2.5, 2, x, y), 1);
    EXPECT_EQ(x + y, 4.0);
}

}  // namespace
