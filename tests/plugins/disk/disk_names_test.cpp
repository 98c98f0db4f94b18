// The virtual names of the disk module: built, read back and refused, the
// same under every time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "plugins/disk/disk_names.h"
#include "plugins/disk/disk_time.h"

namespace {

constexpr uint32_t kQuarterPastTen = 1425464100;  // 2015-03-04 10:15:00 UTC

// Each case is built, compared and read back under three time zones. The channel is written one
// higher than it is passed, so 2 becomes 3; an alarm turns N into A; the type is one character,
// where 9 stays 9 and 10 becomes A.
TEST(DiskNamesTest, BuildsNamesThatReadBack) {
    struct Case {
        int channel;
        bool alarm;
        int type;
        const char* base;
    } const cases[] = {
        {2, false, kDiskRecordType, "H20150304-101500P1N3P0.avi"},
        {11, false, kDiskRecordType, "H20150304-101500P1N12P0.avi"},
        {0, true, 0, "H20150304-101500P1A100.avi"},
        {0, false, 9, "H20150304-101500P1N190.avi"},
        {0, false, 10, "H20150304-101500P1N1A0.avi"},
    };
    for (const char* zone : {"UTC", "CST-8", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        // tzset() makes the C library take up the new TZ. The name must still show 10:15:00, the
        // UTC time.
        setenv("TZ", zone, 1);
        tzset();
        for (const Case& c : cases) {
            const auto name = BuildDiskName("/media/disk/", kQuarterPastTen, c.channel, c.alarm, c.type);
            ASSERT_TRUE(name) << c.base;
            EXPECT_EQ(*name, std::string("/media/disk/") + c.base) << zone;
            EXPECT_EQ(DiskNameChannel(name->c_str()), c.channel) << c.base;
            EXPECT_EQ(DiskNameIsAlarm(name->c_str()), c.alarm) << c.base;
            SYSTEMTIME time;
            ASSERT_TRUE(DiskNameTime(name->c_str(), &time));
            EXPECT_EQ(SystemTimeToTimeTUtc(time), kQuarterPastTen) << zone;
        }
    }
    // TZ belongs to the whole process, so it is cleared for the tests that run later.
    unsetenv("TZ");
    tzset();
    // 241 characters of folder and 26 of file name would make 267, so no name comes back.
    EXPECT_FALSE(BuildDiskName(std::string(240, 'x') + "/", kQuarterPastTen, 0, false, 25)) << "never cut";
}

// A missing folder part, a missing or extra digit and an underscore in place of the hyphen are
// each refused. DiskNameRoot() is less strict and answers a bare name with an empty root.
TEST(DiskNamesTest, RefusesOtherNamesAndReadsOddFieldsAsZero) {
    for (const char* path : {"H20150304-101500P1N3P0.avi", "/d/H20150304-101500P1N3P.avi",
                             "/d/H20150304-101500P1N123P0.avi", "/d/H20150304_101500P1N3P0.avi", ""}) {
        EXPECT_EQ(DiskBaseName(path), nullptr) << path;
        EXPECT_FALSE(DiskNameChannel(path)) << path;
        EXPECT_FALSE(DiskNameIsAlarm(path)) << path;
    }
    EXPECT_STREQ(DiskBaseName("E:\\H20150304-101500P1N3P0.avi"), "H20150304-101500P1N3P0.avi");
    EXPECT_EQ(DiskNameRoot("E:\\H20150304-101500P1N3P0.avi"), "E:\\");
    EXPECT_EQ(DiskNameRoot("/a/b/H20150304-101500P1N3P0.avi"), "/a/b/");
    EXPECT_EQ(DiskNameRoot("H20150304-101500P1N3P0.avi"), "");
    SYSTEMTIME time;
    // The letters spoil just their own fields: "x3" gives month 0 and "0a" gives second 0, while
    // the year and minute are read as usual.
    ASSERT_TRUE(DiskNameTime("/d/H2015x304-10150aP1N3P0.avi", &time));
    EXPECT_EQ(time.wYear, 2015);
    EXPECT_EQ(time.wMonth, 0);
    EXPECT_EQ(time.wSecond, 0);
    EXPECT_EQ(time.wMinute, 15);
    EXPECT_EQ(TimeTToSystemTimeUtc(0).wYear, 1970);
}

}  // namespace
