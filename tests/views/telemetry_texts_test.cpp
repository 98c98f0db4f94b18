// The speed text and the sensor scaling.
#include <gtest/gtest.h>

#include "views/telemetry_texts.h"

namespace {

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
    const Case cases[] = {
        {0, 1, 127}, {1, 1, 101.6}, {-5, 1, 254}, {-6, 1, 255}, {10, 1, 0},
        {-32768, 1, 0}, {7, 0, 127}, {1, 2, 114.3}, {2, -1, 177.8},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ScaleAccelToByte(c.axis, c.scale), c.value, 1e-9) << c.axis << '/' << c.scale;
}

}  // namespace
