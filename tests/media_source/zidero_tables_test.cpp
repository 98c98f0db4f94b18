// The pure pieces of the interface: writer parameter blocks, the watermark
// rule, the information-frame blocks, key lists and the exception's order.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media_source/ext_info.h"
#include "media_source/key_list.h"
#include "media_source/seg_exception.h"
#include "media_source/watermark.h"
#include "media_source/writer_params.h"
#include "tests/media_source/zidero_module_api.h"

namespace {

// Feeds small fixed records to the conversion, watermark, information-block and key-list helpers
// and compares what comes back. Video, Audio, Gps, Sensor and Extra build the inputs, and Marked
// builds a frame with a tag at its end. Many results are compared with memcmp against arrays of
// words or the source records, so field order and packing are pinned along with the values. One
// watermark test also loads avsrc_test, to hold its exported check to the same answers as the
// helper function.
ZIDERO_VIDEO_PARAM Video(const char* codec) {
    ZIDERO_VIDEO_PARAM param{352, 288, 0x08, 0x0C, 25, 0x14, 0x18, {}};
    memcpy(param.codec, codec, std::min(strlen(codec), sizeof param.codec));
    return param;
}

// Apart from audioType, the values set here all differ, so a conversion that picks the wrong field
// shows up in the comparison.
ZIDERO_AUDIO_PARAM Audio(uint32_t audioType) {
    ZIDERO_AUDIO_PARAM param{};
    param.channels = 1;
    param.sampleRate = 8000;
    param.value8 = 3;
    param.value12 = 16000;
    param.bitsPerSample = 8;
    param.bitRate = 64000;
    param.audioType = audioType;
    return param;
}

TEST(WriterParamsTest, AviVideoBlockCutsTheCodecTo31Bytes) {
    // The block holds 31 characters and a terminator. The 32-character codec fills its source
    // field without a NUL, so the conversion has to stop by size, and the final X is dropped.
    const struct {
        const char* codec;
        std::string expected;
    } cases[] = {
        {"H264", "H264"},
        {"", ""},
        {"0123456789012345678901234567890", "0123456789012345678901234567890"},    // 31
        {"0123456789012345678901234567890X", "0123456789012345678901234567890"},   // 32, no NUL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        const AviVideoBlock block = ToAviVideoBlock(Video(c.codec));
        EXPECT_EQ(block.width, 352u);
        EXPECT_EQ(block.height, 288u);
        EXPECT_EQ(block.frameRate, 25.0);
        EXPECT_EQ(std::string(block.codec), c.expected);
        EXPECT_EQ(block.codec[31], '\0');
    }
}

// The tag follows the sound in both flavours, so that a reader decodes what
// it is told; the G.711 rate is the data rate in kbit/s the AVI library
// takes, whatever unit the caller used.
TEST(WriterParamsTest, AviAudioBlockTagsTheSoundItCarries) {
    // Only the PCM rows depend on normalAvi: the normal flavour gives the mu-law tag with bitRate
    // (64000), the other the G.726 tag with value12 (16000). The G.711 rows turn 64000 into 64.
    const struct {
        uint32_t audioType;
        bool normalAvi;
        uint32_t tag;
        uint32_t rate;
    } cases[] = {
        {ZIDERO_AUDIO_TYPE_G711A, true, kAviFormatALaw, 64},
        {ZIDERO_AUDIO_TYPE_G711U, true, kAviFormatMuLaw, 64},
        {ZIDERO_AUDIO_TYPE_G711A, false, kAviFormatALaw, 64},
        {ZIDERO_AUDIO_TYPE_G711U, false, kAviFormatMuLaw, 64},
        {ZIDERO_AUDIO_TYPE_G726, true, kAviFormatG726, 16000},
        {ZIDERO_AUDIO_TYPE_G726, false, kAviFormatG726, 16000},
        {ZIDERO_AUDIO_TYPE_PCM, true, kAviFormatMuLaw, 64000},
        {ZIDERO_AUDIO_TYPE_PCM, false, kAviFormatG726, 16000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.audioType) + (c.normalAvi ? " normal" : " other"));
        const AviAudioBlock block = ToAviAudioBlock(Audio(c.audioType), c.normalAvi);
        // The block is compared as five 32-bit words in a row: channels, sample rate, bits per
        // sample, tag and rate.
        const uint32_t expected[5] = {1, 8000, 8, c.tag, c.rate};
        EXPECT_EQ(memcmp(&block, expected, sizeof expected), 0);
    }
    ZIDERO_AUDIO_PARAM unset = Audio(ZIDERO_AUDIO_TYPE_G711U);
    // Zero channels and a zero sample rate become 1 and 8000, and the 16 bits set next become 8,
    // which gives the rate 64.
    unset.channels = unset.sampleRate = 0;
    unset.bitsPerSample = 16;
    const AviAudioBlock block = ToAviAudioBlock(unset, false);
    const uint32_t expected[5] = {1, 8000, 8, kAviFormatMuLaw, 64};
    EXPECT_EQ(memcmp(&block, expected, sizeof expected), 0) << "a G.711 track without its rate is 8 kHz mono";
}

TEST(WriterParamsTest, Stream264BlocksCarryTheCallersValues) {
    const Stream264VideoBlock video = To264VideoBlock(Video("H264"));
    // A leading zero word, then the seven numbers of Video in their own order; the codec name is
    // not among the compared words.
    const uint32_t expectedVideo[8] = {0, 352, 288, 0x08, 0x0C, 25, 0x14, 0x18};
    EXPECT_EQ(memcmp(&video, expectedVideo, sizeof expectedVideo), 0);

    const Stream264AudioBlock audio = To264AudioBlock(Audio(ZIDERO_AUDIO_TYPE_G711U));
    // The last word packs two values: 16000 (0x3E80) in the low half and 8 bits per sample in the
    // high half, together 0x00083E80.
    const uint32_t expectedAudio[5] = {1, 1, 8000, 3, 16000u | (8u << 16)};
    EXPECT_EQ(memcmp(&audio, expectedAudio, sizeof expectedAudio), 0);
}

// A frame of `length` bytes whose last four spell `tag` after the rule.
std::vector<uint8_t> Marked(uint32_t length, const char* tag) {
    std::vector<uint8_t> frame(length, 0x33);
    uint32_t value = 0;
    // Only three characters are copied, so the fourth byte of value starts at zero.
    memcpy(&value, tag, 3);
    // The sum is one 32-bit addition, so it can carry between the tag's bytes. For length 100, 96
    // is added to 'T' and the bytes become B4 53 54 00. For length 70000, 69996 (0x1116C) changes
    // all three characters and gives C0 64 55 00.
    value += length - 4;
    memcpy(frame.data() + length - 4, &value, 4);
    return frame;
}

TEST(WaterMarkTest, RuleOnMarkedAndUnmarkedFrames) {
    // 4 is the smallest frame that can hold a tag, which is then the whole frame with nothing
    // added; 70000 is long enough for the added length to reach the third byte.
    for (const uint32_t length : {4u, 5u, 100u, 70000u}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> frame = Marked(length, "TST");
        EXPECT_EQ(CheckWaterMarkRule(frame.data(), length, "TST"), 0);
        EXPECT_EQ(CheckWaterMarkRule(frame.data(), length, "TSU"), 1);
        frame[length - 2] ^= 0x01;  // the tag's third byte
        EXPECT_EQ(CheckWaterMarkRule(frame.data(), length, "TST"), 1);
        frame[length - 2] ^= 0x01;
        frame[length - 1] ^= 0x80;  // the fourth byte is not compared
        EXPECT_EQ(CheckWaterMarkRule(frame.data(), length, "TST"), 0);
    }
    // A null frame counts as unmarked even though the length given is large enough.
    EXPECT_EQ(CheckWaterMarkRule(nullptr, 10, "TST"), 1);
}

TEST(WaterMarkTest, ShortFramesAreNeverRead) {
    auto module = ZideroModule::Load("avsrc_test");
    ASSERT_NE(module, nullptr);
    // The tag takes four bytes, so lengths 0 to 3 have to be answered from the length alone, by
    // the helper and by the module's export alike.
    for (uint32_t length = 0; length < 4; ++length) {
        SCOPED_TRACE(length);
        // Exactly `length` bytes on the heap, so a read would show.
        std::unique_ptr<uint8_t[]> frame(new uint8_t[length]);
        memset(frame.get(), 'T', length);
        EXPECT_EQ(CheckWaterMarkRule(frame.get(), length, "TST"), 1);
        EXPECT_EQ(module->ZIDERO_CheckWaterMark(frame.get(), length), 1);
    }
    // The export takes no tag argument: the module brings its own, which matches TST and not ABC.
    const std::vector<uint8_t> marked = Marked(64, "TST");
    EXPECT_EQ(module->ZIDERO_CheckWaterMark(marked.data(), 64), 0);
    EXPECT_EQ(module->ZIDERO_CheckWaterMark(Marked(64, "ABC").data(), 64), 1);
}

ZIDERO_GPS_INFO Gps() {
    ZIDERO_GPS_INFO gps{};
    gps.valid = 1;
    gps.heading = 27000;
    gps.speed = 6050;
    gps.longitude = 113.9;
    gps.latitude = -22.5;
    gps.drivenDistance = 12345;
    return gps;
}

ZIDERO_SENSOR_INFO Sensor() {
    ZIDERO_SENSOR_INFO sensor{};
    sensor.sensorX = 1;
    sensor.sensorY = 0xFFFF;
    sensor.sensorZ = 3;
    sensor.sensorScale = 256;
    return sensor;
}

// The negative speed lets the tests notice if the sign is lost on the way through the block.
ZIDERO_EXTRA_INFO Extra() {
    ZIDERO_EXTRA_INFO extra{};
    extra.statusBytes[2] = 0x81;
    extra.speedValid = 1;
    extra.inputBits = 0x0F;
    extra.speed = -1200;
    return extra;
}

TEST(ExtInfoTest, EveryFlagCombinationWritesAndFindsItsBlocks) {
    const ZIDERO_GPS_INFO gps = Gps();
    const ZIDERO_SENSOR_INFO sensor = Sensor();
    const ZIDERO_EXTRA_INFO extra = Extra();
    // Expected byte positions. Blocks follow a 4-byte head without gaps, in the order GPS (44
    // bytes), sensor (24), extra (28), and an absent block takes no room. For flags 5 the GPS
    // block is at 4, the extra block at 4 + 44 = 48, and 48 + 28 = 76 bytes are used. A position
    // of 0 stands for an absent block.
    const struct {
        uint16_t flags;
        size_t gpsAt, sensorAt, extraAt, used;
    } cases[] = {
        {0, 0, 0, 0, 4},       {1, 4, 0, 0, 48},      {2, 0, 4, 0, 28},       {3, 4, 48, 0, 72},
        {4, 0, 0, 4, 32},      {5, 4, 0, 48, 76},     {6, 0, 4, 28, 56},      {7, 4, 48, 72, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const bool hasGps = c.flags & ZIDERO_EXT_GPS, hasSensor = c.flags & ZIDERO_EXT_SENSOR,
                   hasExtra = c.flags & ZIDERO_EXT_EXTRA;
        ZIDERO_EXT_INFO info;
        // Filled with a non-zero pattern so that the zero check on the tail proves WriteExtInfo
        // clears the unused bytes itself.
        memset(&info, 0xEE, sizeof info);
        const uint32_t used =
            WriteExtInfo(info, hasGps ? &gps : nullptr, hasSensor ? &sensor : nullptr, hasExtra ? &extra : nullptr);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.reserved, 0);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
        if (hasGps) {
            EXPECT_EQ(memcmp(bytes + c.gpsAt, &gps, sizeof gps), 0);
        }
        if (hasSensor) {
            EXPECT_EQ(memcmp(bytes + c.sensorAt, &sensor, sizeof sensor), 0);
        }
        if (hasExtra) {
            EXPECT_EQ(memcmp(bytes + c.extraAt, &extra, sizeof extra), 0);
        }
        for (size_t i = used; i < sizeof info; ++i) ASSERT_EQ(bytes[i], 0) << i;

        // Found in a buffer of exactly the used length.
        std::vector<uint8_t> frame(bytes, bytes + used);
        ExtInfoBlocks found;
        ASSERT_TRUE(FindExtInfoBlocks(frame.data(), frame.size(), found));
        EXPECT_EQ(found.used, c.used);
        EXPECT_EQ(found.hasGps, hasGps);
        EXPECT_EQ(found.hasSensor, hasSensor);
        EXPECT_EQ(found.hasExtra, hasExtra);
        if (hasGps) {
            EXPECT_EQ(memcmp(&found.gps, &gps, sizeof gps), 0);
        }
        if (hasSensor) {
            EXPECT_EQ(memcmp(&found.sensor, &sensor, sizeof sensor), 0);
        }
        if (hasExtra) {
            EXPECT_EQ(memcmp(&found.extra, &extra, sizeof extra), 0);
        }

        // Every shorter record is refused, on heap buffers of exactly that size.
        for (size_t size = 0; size < used; ++size) {
            std::unique_ptr<uint8_t[]> cut(new uint8_t[size]);
            memcpy(cut.get(), bytes, size);
            ExtInfoBlocks untouched;
            // A marker value: a refused record must leave the caller's used count as it was.
            untouched.used = 999;
            EXPECT_FALSE(FindExtInfoBlocks(cut.get(), size, untouched)) << size;
            EXPECT_EQ(untouched.used, 999u);
        }
    }
}

TEST(ExtInfoTest, UnknownFlagBitsAreIgnoredAndLongerFramesAccepted) {
    const ZIDERO_EXTRA_INFO extra = Extra();
    ZIDERO_EXT_INFO info;
    WriteExtInfo(info, nullptr, nullptr, &extra);
    // Sets bits 3 and 8, which lie outside the three known flags 1, 2 and 4. The block is still
    // found right after the head, so used stays 4 + 28 = 32 although the buffer is longer.
    info.flags |= 0x0108;
    ExtInfoBlocks found;
    ASSERT_TRUE(FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(&info), sizeof info, found));
    EXPECT_EQ(found.used, 32u);
    EXPECT_TRUE(found.hasExtra);
    EXPECT_FALSE(found.hasGps || found.hasSensor);
    EXPECT_EQ(found.extra.speed, -1200);
}

TEST(KeyListTest, EntriesAreBoundedAtFortyBytes) {
    ZIDERO_KEY keys[3] = {"first", "", "secret"};
    EXPECT_TRUE(KeyListHas(keys, 3, "secret"));
    EXPECT_TRUE(KeyListHas(keys, 3, ""));
    // The count limits the search: "secret" is the third entry, so it is not seen with a count of
    // 2. A zero or negative count and a null list hold no keys, and a mere beginning such as
    // "secre" does not match.
    EXPECT_FALSE(KeyListHas(keys, 2, "secret"));
    EXPECT_FALSE(KeyListHas(keys, 0, "first"));
    EXPECT_FALSE(KeyListHas(keys, -1, "first"));
    EXPECT_FALSE(KeyListHas(nullptr, 3, "first"));
    EXPECT_FALSE(KeyListHas(keys, 3, "secre"));

    memset(keys[0], 'k', sizeof keys[0]);  // no NUL: read as 40 'k'
    EXPECT_TRUE(KeyListHas(keys, 1, std::string(40, 'k')));
    EXPECT_FALSE(KeyListHas(keys, 1, std::string(41, 'k')));
}

TEST(SegExceptionTest, ConstructorTakesTheDetailFirstAccessorsGiveTheMessageFirst) {
    try {
        // Both arguments are text, so swapping them would still compile; this test is what pins
        // the order.
        throw SegException("dll module type is 2", "load dll failed");
    } catch (const SegException& exception) {
        EXPECT_EQ(exception.Message(), "load dll failed");
        EXPECT_EQ(exception.Detail(), "dll module type is 2");
    }
}

}  // namespace
