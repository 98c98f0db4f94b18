// The test format's own rules: names, event lines and the header, which
// every truncation must fail cleanly.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/plugins/avsrc_test/tst_format.h"

namespace {

// The valid rows mark the edges: channels 0 and 15, and 23:59:59 as the latest time. Among the
// others, channel 16, second 60, hour 24 and the suffix in capitals fail by a small step each.
TEST(TstFormatTest, NameRule) {
    const struct {
        const char* name;
        bool valid;
        int channel;
        bool alarm;
    } cases[] = {
        {"T20160305-101500-00N.tst", true, 0, false},
        {"T20160305-235959-15A.tst", true, 15, true},
        {"T20160305-101500-16N.tst", false, 0, false},
        {"T20160305-101500-0xN.tst", false, 0, false},
        {"T20161305-101500-00N.tst", false, 0, false},
        {"T20160300-101500-00N.tst", false, 0, false},
        {"T20160305-241500-00N.tst", false, 0, false},
        {"T20160305-101560-00N.tst", false, 0, false},
        {"T20160305-101500-00X.tst", false, 0, false},
        {"T20160305-101500-00N.TST", false, 0, false},
        {"H20160305-101500-00N.tst", false, 0, false},
        {"T20160305_101500-00N.tst", false, 0, false},
        {"T20160305-101500-00N.tst.part", false, 0, false},
        {"T2016030-101500-00N.tst", false, 0, false},
        {"", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TstName name;
        ASSERT_EQ(ParseTstName(c.name, name), c.valid);
        // A refused name has no fields worth comparing.
        if (!c.valid) continue;
        EXPECT_EQ(name.channel, c.channel);
        EXPECT_EQ(name.alarm, c.alarm);
        // Building the name again from the parsed fields must give the same text, so a field that
        // was read wrongly but still within its range fails here.
        EXPECT_EQ(MakeTstName(name.time, name.channel, name.alarm), c.name);
    }
}

// Fields are split by exactly one space. A single CR at the end is accepted, as files with CR LF
// leave one, but a trailing space is not. 99999999999 has only digits but does not fit the 32-bit
// code.
TEST(TstFormatTest, EventLines) {
    const struct {
        const char* line;
        bool valid;
        uint32_t eventClass;
        uint32_t code;
    } cases[] = {
        {"2016-03-05 10:15:00 2 1003", true, 2, 1003},
        {"2016-03-05 10:15:00 1 2140\r", true, 1, 2140},
        {"2016-03-05 10:15:00 2 1003 ", false, 0, 0},
        {"2016-03-05 10:15:00 2", false, 0, 0},
        {"2016-03-05 10:15:00  2 1003", false, 0, 0},
        {"2016-03-05 10:15:00 -2 1003", false, 0, 0},
        {"2016-03-05 10:15:00 2 99999999999", false, 0, 0},
        {"2016-3-05 10:15:00 2 1003", false, 0, 0},
        {"2016-03-05 10:61:00 2 1003", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ZIDERO_EVENT_INFO event{};
        ASSERT_EQ(ParseTstEventLine(c.line, event), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(event.time.wMinute, 15);
        EXPECT_EQ(event.eventClass, c.eventClass);
        EXPECT_EQ(event.code, c.code);
    }
}

TEST(TstFormatTest, HeaderRoundTripAndEveryTruncationRefused) {
    TstHeader header;
    header.description.start.wYear = 2016;
    header.description.durationMs = 1234;
    header.description.key = "secret";
    header.description.hasTerminalInfo = true;
    strcpy(header.description.terminalInfo.texts[3], "driver");
    header.description.hasIONames = true;
    header.description.ioNames.count = 8;
    header.description.hasWaterMark = true;
    header.description.waterMarkUser = "inspector";
    header.description.testFlags = kTstOpenThrowsRuntimeError;
    header.width = 704;
    header.frameRate = 12.5;
    // The parts of variable length get different sizes and contents, 32 sevens, 20 eights and a
    // short head, so a mixed-up length shifts what follows it.
    header.videoBlock.assign(32, 7);
    header.audioBlock.assign(20, 8);
    header.videoHead = {0, 0, 0, 1};
    const std::vector<uint8_t> bytes = SerializeTstHeader(header);

    TstHeader parsed;
    size_t framesAt = 0;
    ASSERT_TRUE(ParseTstHeader(bytes.data(), bytes.size(), parsed, framesAt));
    // No frames follow this header, so the frames would start exactly at its end.
    EXPECT_EQ(framesAt, bytes.size());
    EXPECT_EQ(parsed.description.key, "secret");
    EXPECT_STREQ(parsed.description.terminalInfo.texts[3], "driver");
    EXPECT_EQ(parsed.description.ioNames.count, 8u);
    EXPECT_TRUE(parsed.description.hasWaterMark);
    EXPECT_EQ(parsed.description.waterMarkUser, "inspector");
    EXPECT_EQ(parsed.description.testFlags, kTstOpenThrowsRuntimeError);
    EXPECT_EQ(parsed.width, 704u);
    EXPECT_EQ(parsed.frameRate, 12.5);
    EXPECT_EQ(parsed.videoBlock, header.videoBlock);
    EXPECT_EQ(parsed.videoHead, header.videoHead);

    for (size_t size = 0; size < bytes.size(); ++size) {
        // Each cut gets a heap block of exactly its own size, so a memory checker can catch a read
        // past the end, which would go unnoticed inside the full vector. Size 0 is included.
        std::unique_ptr<uint8_t[]> cut(new uint8_t[size]);
        memcpy(cut.get(), bytes.data(), size);
        EXPECT_FALSE(ParseTstHeader(cut.get(), size, parsed, framesAt)) << size;
    }
}

TEST(TstFormatTest, FrameIndexStopsAtACutFrame) {
    // Ten bytes stand in for a header, so the index has to start at the offset it is given and not
    // at 0.
    std::vector<uint8_t> bytes(10, 0);
    const uint8_t payload[3] = {1, 2, 3};
    AppendTstFrame(bytes, ZIDERO_FRAME_KEY_VIDEO, 5, payload, 3);
    AppendTstFrame(bytes, ZIDERO_FRAME_AUDIO, 6, payload, 3);
    for (size_t size = 10; size <= bytes.size(); ++size) {
        std::unique_ptr<uint8_t[]> cut(new uint8_t[size]);
        memcpy(cut.get(), bytes.data(), size);
        const std::vector<TstFrameEntry> frames = IndexTstFrames(cut.get(), size, 10);
        // A frame takes 16 bytes before its 3 of payload, 19 in all. Size 28 thus holds no whole
        // frame, 29 to 47 hold one and 48 holds both.
        const size_t whole = (size - 10) / 19;
        ASSERT_EQ(frames.size(), whole) << size;
        if (whole > 0) {
            // The offset points at the payload and not at the frame's start: 10 + 16 = 26.
            EXPECT_EQ(frames[0].offset, 26u);
        }
    }
    // A start beyond the end gives an empty index; the length left must not be taken by a
    // subtraction that wraps around.
    EXPECT_TRUE(IndexTstFrames(bytes.data(), bytes.size(), bytes.size() + 1).empty());
}

}  // namespace
