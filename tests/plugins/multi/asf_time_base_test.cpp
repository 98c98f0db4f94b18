// The .264 reader's time base: container times with the recorders' 10,000 ms
// preroll, seek positions, the recorders' way of counting a duration, and a
// file muxed by FFmpeg with its own preroll.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugins/multi/asf_time_base.h"
#include "tests/plugins/multi/multi_test_support.h"

namespace multitest {
namespace {

TEST(AsfTimeBaseTest, ContainerTimesSeeksAndDurations) {
    EXPECT_EQ(PtsFromContainerTime(10000), 0u);
    EXPECT_EQ(PtsFromContainerTime(10001), 1000u);
    EXPECT_EQ(PtsFromContainerTime(9999), 0u);
    EXPECT_EQ(PtsFromContainerTime(0), 0u);
    EXPECT_EQ(PtsFromContainerTime(70000), 60000000u);

    EXPECT_EQ(ContainerSeekTime(0, 0), 10000u);
    EXPECT_EQ(ContainerSeekTime(400000, 0), 10400u);
    EXPECT_EQ(ContainerSeekTime(1400999, 1000000), 10400u);
    EXPECT_EQ(ContainerSeekTime(5000, 1000000), 10000u);

    const struct {
        int hours, minutes, seconds;
        uint32_t durationMs;
    } durations[] = {{0, 0, 9, 9000}, {0, 0, 10, 1000}, {1, 0, 0, 3591000}, {0, 0, 0, 0}, {0, 1, 10, 61000}};
    for (const auto& d : durations)
        EXPECT_EQ(RecordingDurationMs(d.hours, d.minutes, d.seconds), d.durationMs)
            << d.hours << ":" << d.minutes << ":" << d.seconds;
}

// FFmpeg's muxer writes a 3,100 ms preroll: the time stamps come out shifted
// by the difference (the first seven seconds read as 0), as accepted.
// Another program's ASF (another preroll, no recorder header block) under a
// recorder's name is refused: it would play no picture.
TEST(AsfTimeBaseTest, AFileWithAnotherPrerollAndNoHeaderBlockIsRefused) {
    const std::string path = FreshFolder("ffmpeg_asf") + "H20160305-101500P1N110.264";
    int status = 0;
    RunCommand("ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -t 12 -c:v libx264 -preset ultrafast "
               "-bf 0 -g 25 -f asf '" + path + "' 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    OpenedFile file(path);
    EXPECT_EQ(file.Result(), 1);
}

}  // namespace
}  // namespace multitest
