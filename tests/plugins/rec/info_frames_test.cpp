// The record files' information frames in both formats as ZIDERO_EXT_INFO
// records, and the position section they share with the native family.
#include <cstring>

#include <gtest/gtest.h>

#include "media_source/ext_info.h"
#include "media_source/position_section.h"
#include "plugins/rec/rec_info_frame.h"
#include "tests/fixtures/rec_recordings/rec_info_encoders.h"

namespace {

using recfixture::FixedInfo;
using recfixture::FlaggedInfo;
using recfixture::PositionFix;

// Converts one frame and takes the record apart again with FindExtInfoBlocks. The blocks found
// must add up to exactly the returned length, so a wrong length or flag fails here for each test
// that uses it.
ExtInfoBlocks Converted(const std::vector<uint8_t>& bytes, uint32_t* length = nullptr,
                        uint16_t* reserved = nullptr) {
    ZIDERO_EXT_INFO out;
    // The filler makes a field the conversion forgets show up as 0xEE bytes, not as a plausible 0.
    memset(&out, 0xEE, sizeof out);
    const uint32_t used = ConvertRecInfoFrame(bytes.data(), bytes.size(), out);
    if (length) *length = used;
    if (reserved) *reserved = out.reserved;
    ExtInfoBlocks blocks;
    EXPECT_TRUE(FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(&out), used, blocks));
    EXPECT_EQ(blocks.used, used);
    return blocks;
}

// The lengths add up from a base of 48 for the position, with 24 more for the sensor block and 28
// for the extra one: 48 + 24 + 28 = 100. The short section adds neither a flag nor bytes, but with
// every section present the converter must still find the right values around it.
TEST(InfoFramesTest, FlaggedFramesGiveTheBlocksTheirFlagsAnnounce) {
    struct Case {
        const char* name;
        bool sensor, shortSection, extra;
        uint16_t flags;
        uint32_t length;
    };
    const Case cases[] = {
        {"position only", false, false, false, ZIDERO_EXT_GPS, 48},
        {"sensor", true, false, false, ZIDERO_EXT_GPS | ZIDERO_EXT_SENSOR, 72},
        {"extra", false, false, true, ZIDERO_EXT_GPS | ZIDERO_EXT_EXTRA, 76},
        {"every section", true, true, true, ZIDERO_EXT_GPS | ZIDERO_EXT_SENSOR | ZIDERO_EXT_EXTRA, 100},
        {"the unread section alone", false, true, false, ZIDERO_EXT_GPS, 48},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FlaggedInfo info;
        info.fix.latitude = 22.25;
        if (test.sensor) info.sensor = std::array<uint16_t, 4>{1, 2, 3, 4};
        info.shortSection = test.shortSection;
        // All eight bytes differ, so the checks below show which one lands where: the first in
        // statusBytes[0], the seventh as speedUnit 3 and the eighth as inputBits 2.
        if (test.extra) info.extraStatus = std::array<uint8_t, 8>{9, 8, 7, 6, 5, 4, 3, 2};
        info.extraValue = 777;
        // The 16 bits are read as a signed number, so 0xFFFE has to come out as -2.
        info.extraSpeed = 0xFFFE;
        uint32_t length = 0;
        const ExtInfoBlocks blocks = Converted(recfixture::EncodeFlaggedInfo(info), &length);
        EXPECT_EQ(blocks.flags, test.flags);
        EXPECT_EQ(length, test.length);
        EXPECT_NEAR(blocks.gps.latitude, 22.25, 1e-7);
        if (test.sensor) {
            EXPECT_EQ(blocks.sensor.sensorX, 1);
            EXPECT_EQ(blocks.sensor.sensorScale, 4);
        }
        if (test.extra) {
            EXPECT_EQ(blocks.extra.statusBytes[0], 9);
            EXPECT_EQ(blocks.extra.speedUnit, 3);
            EXPECT_EQ(blocks.extra.inputBits, 2);
            EXPECT_EQ(blocks.extra.valueA, 777);
            EXPECT_EQ(blocks.extra.speed, -2);
        }
    }
}

// An invalid fix clears the coordinates and the heading, but its speed of 4200 and its unit are
// still passed on. South and west come back as negative degrees.
TEST(InfoFramesTest, PositionSectionsGiveHemispheresCutDegreesAndKeepUnitAndSpeedWhenInvalid) {
    struct Case {
        const char* name;
        PositionFix fix;
        uint32_t valid;
        double latitude, longitude;
        uint16_t heading;
    };
    const Case cases[] = {
        {"north east", {true, 22.5, 113.9, 9000, 4200, 0}, 1, 22.5, 113.9, 9000},
        {"south west", {true, -33.86, -151.2, 18000, 10, 1}, 1, -33.86, -151.2, 18000},
        {"135 degrees east stays", {true, 0.5, 135.0, 0, 0, 0}, 1, 0.5, 135.0, 0},
        {"invalid keeps unit and speed", {false, 22.5, 113.9, 9000, 4200, -1}, 0, 0, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::vector<uint8_t> bytes = recfixture::EncodePositionSection(test.fix);
        ZIDERO_GPS_INFO gps;
        // The zeros expected for an invalid fix must therefore be written by the decoder itself.
        memset(&gps, 0xEE, sizeof gps);
        ASSERT_TRUE(DecodePositionSection(bytes.data(), bytes.size(), gps));
        EXPECT_EQ(gps.valid, test.valid);
        // The decoder cuts degrees to ten-millionths, so a value may come back lower than it was
        // encoded by up to that amount.
        EXPECT_NEAR(gps.latitude, test.latitude, 1e-7);
        EXPECT_NEAR(gps.longitude, test.longitude, 1e-7);
        EXPECT_EQ(gps.heading, test.heading);
        EXPECT_EQ(gps.speed, test.fix.speed);
        // The unit is sign-extended before it becomes unsigned: -1 arrives as 0xFFFFFFFF, not as
        // 255.
        EXPECT_EQ(gps.speedUnit, static_cast<uint32_t>(static_cast<int32_t>(test.fix.unit)));
        EXPECT_EQ(gps.auxValue, 0);
        // The length alone decides here: the same bytes were accepted just above at their full
        // size.
        EXPECT_FALSE(DecodePositionSection(bytes.data(), 19, gps));
    }
}

TEST(InfoFramesTest, PositionSectionDegreesAreCutToTenMillionthsFixedOnesAreNot) {
    // 22 degrees, 30 minutes and 0.00000036 s: 1e-10 of a degree more.
    std::vector<uint8_t> section = recfixture::EncodePositionSection({true, 22.5, 113.0, 0, 0, 0});
    // At exactly 22 degrees 30 minutes the seconds are zero, so setting this one byte is enough to
    // make them 36 units.
    section[8] = 36;  // latitude seconds, in 1e-7 s
    ZIDERO_GPS_INFO gps{};
    ASSERT_TRUE(DecodePositionSection(section.data(), section.size(), gps));
    EXPECT_DOUBLE_EQ(gps.latitude, 22.5);

    // The same latitude goes through the other format, where the small excess has to survive.
    FixedInfo fixed;
    fixed.fix = {true, 22.5, 113.0, 90, 0, 0};
    std::vector<uint8_t> bytes = recfixture::EncodeFixedInfo(fixed);
    // 36 units are 36 / 1e7 / 3600, or 1e-9 of a degree. That is far above the rounding of a
    // double near 22.5, so the exact comparisons in this test do tell a cut value from an uncut
    // one.
    bytes[20] = 36;
    const ExtInfoBlocks blocks = Converted(bytes);
    EXPECT_DOUBLE_EQ(blocks.gps.latitude, 22.5 + 36 / 1e7 / 3600);
}

// A fixed frame gives both blocks whether or not its fix and values are present, so the length
// stays at 48 + 28 = 76 and absent parts read as 0. Unlike a position section, an invalid fix here
// loses its speed and unit too.
TEST(InfoFramesTest, FixedFramesGiveAGpsAndAnExtraBlockOf76Bytes) {
    struct Case {
        const char* name;
        FixedInfo info;
    };
    FixedInfo valid;
    valid.fix = {true, -10.25, 20.75, 123, 3300, 1};
    valid.inputBits = 0xA5;
    valid.valuePresent = true;
    valid.valueUnit = 2;
    valid.value = 640;
    valid.speedPresent = true;
    valid.speedUnit = 1;
    valid.speedValue = 5000;
    // A copy with only the three flags cleared: 640, 5000 and the coordinates stay in the
    // description, but none of them may appear in the record.
    FixedInfo invalid = valid;
    invalid.fix.valid = false;
    invalid.valuePresent = false;
    invalid.speedPresent = false;
    for (const Case& test : {Case{"valid with both values", valid}, Case{"invalid without values", invalid}}) {
        SCOPED_TRACE(test.name);
        uint32_t length = 0;
        uint16_t reserved = 0;
        const ExtInfoBlocks blocks = Converted(recfixture::EncodeFixedInfo(test.info), &length, &reserved);
        EXPECT_EQ(blocks.flags, ZIDERO_EXT_GPS | ZIDERO_EXT_EXTRA);
        EXPECT_EQ(length, 76u);
        // In a fixed frame's record the reserved field repeats the total length.
        EXPECT_EQ(reserved, 76);
        const bool isValid = test.info.fix.valid;
        EXPECT_EQ(blocks.gps.valid, isValid ? 1u : 0u);
        EXPECT_NEAR(blocks.gps.latitude, isValid ? -10.25 : 0, 1e-9);
        EXPECT_NEAR(blocks.gps.longitude, isValid ? 20.75 : 0, 1e-9);
        EXPECT_EQ(blocks.gps.heading, isValid ? 123 : 0);
        EXPECT_EQ(blocks.gps.speed, isValid ? 3300 : 0);
        EXPECT_EQ(blocks.gps.speedUnit, isValid ? 1u : 0u);
        // The first status byte and the input bits do not hang on any of the presence flags, so
        // they are the same in both cases.
        EXPECT_EQ(blocks.extra.statusBytes[0], 1);
        EXPECT_EQ(blocks.extra.inputBits, 0xA5);
        EXPECT_EQ(blocks.extra.valueAValid, test.info.valuePresent ? 1 : 0);
        EXPECT_EQ(blocks.extra.valueAUnit, test.info.valuePresent ? 2 : 0);
        EXPECT_EQ(blocks.extra.valueA, test.info.valuePresent ? 640 : 0);
        EXPECT_EQ(blocks.extra.speedValid, test.info.speedPresent ? 1 : 0);
        EXPECT_EQ(blocks.extra.speedUnit, test.info.speedPresent ? 1 : 0);
        EXPECT_EQ(blocks.extra.speed, test.info.speedPresent ? 5000 : 0);
    }
}

// A frame that ends early gives no partial record: with one byte missing from the end, the
// sections before it are dropped as well. What remains is the head of 4 bytes with its flags and
// reserved field at 0.
TEST(InfoFramesTest, FramesTooShortForWhatTheyAnnounceGiveAnEmptyRecord) {
    FlaggedInfo every;
    every.sensor = std::array<uint16_t, 4>{1, 2, 3, 4};
    every.shortSection = true;
    every.extraStatus = std::array<uint8_t, 8>{};
    const std::vector<uint8_t> flagged = recfixture::EncodeFlaggedInfo(every);
    std::vector<uint8_t> noPosition = flagged;
    // Without bit 0x08 ConvertRecInfoFrame would take the frame for the fixed format, so this row
    // has to call ConvertFlaggedRecInfo directly.
    noPosition[0] = 0x07;  // sections, but no position: cannot come through the format bit
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool flaggedCall;
    };
    const Case cases[] = {
        {"flagged, one byte short", std::vector<uint8_t>(flagged.begin(), flagged.end() - 1), false},
        {"flagged head only", std::vector<uint8_t>(flagged.begin(), flagged.begin() + 12), false},
        {"one byte", {0x08}, false},
        {"nothing", {}, false},
        {"fixed, 47 bytes", std::vector<uint8_t>(47, 0), false},
        {"flagged without the position flag", noPosition, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ZIDERO_EXT_INFO out;
        memset(&out, 0xEE, sizeof out);
        const uint32_t length = test.flaggedCall ? ConvertFlaggedRecInfo(test.bytes.data(), test.bytes.size(), out)
                                                 : ConvertRecInfoFrame(test.bytes.data(), test.bytes.size(), out);
        EXPECT_EQ(length, 4u);
        // Both fields were filled with 0xEE, so the converter must write the head even when it
        // gives up.
        EXPECT_EQ(out.flags, 0);
        EXPECT_EQ(out.reserved, 0);
    }
}

}  // namespace
