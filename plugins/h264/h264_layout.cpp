/*
 * Decodes the fixed-position fields of a recording: the file head, the chunk heads and the
 * information blocks inside video chunks. The functions share no state and work on bytes the
 * caller has already read. The two head parsers fill a local copy and assign it only at the end,
 * so a false result leaves the caller's struct as it was.
 */
#include "plugins/h264/h264_layout.h"

#include <strings.h>

#include <cstring>

#include "platform/core/byte_reader.h"
#include "media_source/ext_info.h"

namespace h264rec {

namespace {

constexpr size_t kTagAt = 80;
constexpr char kTag[] = "KTB_DVR_10XX";
constexpr size_t kTagLength = sizeof kTag - 1;
constexpr size_t kDataEndAt = 68;
constexpr size_t kStartAt = 37;
constexpr size_t kTextAt[4] = {372, 532, 512, 388};

int8_t Signed(uint8_t byte) { return static_cast<int8_t>(byte); }

}  // namespace

// Reads four bytes without a length, so the caller must have them. The first byte only has to lie
// in its range; the other three decide the kind.
ChunkKind TagKind(const uint8_t* tag) {
    if (tag[0] < 0x30 || tag[0] > 0x3F) return ChunkKind::None;
    if (memcmp(tag + 1, "0ip", 3) == 0) return ChunkKind::KeyVideo;
    if (memcmp(tag + 1, "1ip", 3) == 0) return ChunkKind::Video;
    if (memcmp(tag + 1, "3aa", 3) == 0) return ChunkKind::Audio;
    return ChunkKind::None;
}

bool ParseChunkHead(std::span<const uint8_t> bytes, ChunkHead& head) {
    if (bytes.size() < 4) return false;
    ChunkHead out;
    out.kind = TagKind(bytes.data());
    core::ByteReader reader(bytes);
    if (out.kind == ChunkKind::None || !reader.Skip(4)) return false;
    if (out.kind == ChunkKind::Audio) {
        if (!reader.ReadU16(out.audioSize)) return false;
        out.headSize = kAudioHeadSize;
        out.total = kAudioHeadSize + uint64_t{out.audioSize};
    } else {
        // The steps add up to the whole 24-byte head: 4 for the tag, then 4 + 4 + 2 + 2 + 8.
        if (!reader.Skip(4) || !reader.ReadU32(out.videoSize) || !reader.ReadU16(out.infoSize) || !reader.Skip(2) ||
            !reader.ReadU64(out.time))
            return false;
        out.headSize = kVideoHeadSize;
        // A video size of 0xFFFFFFFF gives at least 4294967319 here and fails the kMaxChunk test;
        // in 32 bits it would wrap to 23 and pass.
        out.total = kVideoHeadSize + uint64_t{out.videoSize} + out.infoSize;
    }
    if (out.total > kMaxChunk) return false;
    head = out;
    return true;
}

bool ParseFileHead(std::span<const uint8_t> bytes, FileHead& head) {
    if (bytes.size() < kHeadSize) return false;
    const uint8_t* b = bytes.data();
    // The comparison covers the 12 characters only; the separate NUL test refuses a longer tag
    // that merely starts the same way.
    if (strncasecmp(reinterpret_cast<const char*>(b + kTagAt), kTag, kTagLength) != 0 || b[kTagAt + kTagLength] != 0)
        return false;
    FileHead out;
    // The year byte counts from 2000, so 24 gives 2024. The date and time bytes are taken without
    // a range check.
    out.start.wYear = static_cast<WORD>(2000 + b[kStartAt]);
    out.start.wMonth = b[kStartAt + 1];
    out.start.wDay = b[kStartAt + 2];
    out.start.wHour = b[kStartAt + 3];
    out.start.wMinute = b[kStartAt + 4];
    out.start.wSecond = b[kStartAt + 5];
    core::ByteReader reader(bytes);
    if (!reader.Seek(kDataEndAt) || !reader.ReadU32(out.dataEnd)) return false;
    for (int i = 0; i < 4; ++i) {
        const char* text = reinterpret_cast<const char*>(b + kTextAt[i]);
        // At most 19 bytes are copied, and the zeroed array supplies the closing NUL even when the
        // field in the file has none.
        memcpy(out.texts[i], text, strnlen(text, sizeof out.texts[i] - 1));
    }
    head = out;
    return true;
}

double MinuteFractionToDegrees(int degrees, int minutes, uint32_t fraction) {
    // Dividing by ten until the value drops below 1 puts all its digits behind the point. For 22
    // degrees, 30 minutes and fraction 5, f is 0.5 and the result is 22 + 0.5 + 0.00833 =
    // 22.50833.
    double f = fraction;
    while (f >= 1.0) f /= 10.0;
    return degrees + minutes / 60.0 + f / 60.0;
}

uint32_t BuildInfoFrame(std::span<const uint8_t> block, ZIDERO_EXT_INFO& out) {
    // This minimum also covers the direct reads through `b` below, the furthest being byte 43.
    if (block.size() < kMinInfoBlock) return 0;
    core::ByteReader reader(block);
    uint16_t speed = 0, heading = 0;
    uint32_t latitudeFraction = 0, longitudeFraction = 0;
    if (!reader.Seek(10) || !reader.ReadU16(speed) || !reader.Seek(16) || !reader.ReadU32(latitudeFraction) ||
        !reader.ReadU32(longitudeFraction) || !reader.ReadU16(heading))
        return 0;
    const uint8_t* b = block.data();
    ZIDERO_GPS_INFO gps{};
    // Without an 'A' in byte 8 the GPS record stays all zero, with valid 0, and is still written.
    if (b[8] == 'A') {
        gps.valid = 1;
        gps.speedUnit = static_cast<uint32_t>(static_cast<int32_t>(Signed(b[9])));
        gps.heading = heading;
        gps.speed = speed;
        gps.latitude = MinuteFractionToDegrees(Signed(b[12]), Signed(b[13]), latitudeFraction);
        gps.longitude = MinuteFractionToDegrees(Signed(b[14]), Signed(b[15]), longitudeFraction);
    }
    if (b[43] == 0) return WriteExtInfo(out, &gps, nullptr, nullptr);
    ZIDERO_SENSOR_INFO sensor{};
    // Going through a signed byte keeps the sign in the 16-bit field: 0xFE becomes 0xFFFE, not
    // 0x00FE.
    sensor.sensorX = static_cast<uint16_t>(Signed(b[40]));
    sensor.sensorY = static_cast<uint16_t>(Signed(b[41]));
    sensor.sensorZ = static_cast<uint16_t>(Signed(b[42]));
    return WriteExtInfo(out, &gps, &sensor, nullptr);
}

uint32_t BackDistance(std::span<const uint8_t> block) {
    core::ByteReader reader(block);
    uint32_t distance = 0;
    // 0 also stands for a block too short to hold the field, so a caller cannot tell that from a
    // stored zero.
    return reader.Seek(32) && reader.ReadU32(distance) ? distance : 0;
}

}  // namespace h264rec
