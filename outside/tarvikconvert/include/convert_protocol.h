// The memory the player shares with its converter processes: a header of
// common settings, one task slot per converter place and one status slot per
// place, laid out as 1048 + N x 4504 + N x 20 bytes. One header for both
// sides. Every number is a 32-bit signed integer in host (little-endian)
// order; texts are NUL-terminated inside their fields.
//
// The words two processes touch at once (in use, new report, the doorbell)
// are read and written through std::atomic_ref: a report is published with
// release after its fields and read with acquire (convert_reports.h).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)

struct ConvertShmHeader {
    int32_t videoFlags[16];   // per channel; channels 8..15 always 0
    int32_t saturation;
    int32_t hue;
    int32_t brightness;
    int32_t contrast;
    int32_t maxIFrame;        // key-frame interval
    int32_t frameGapLimit;    // never negative
    int32_t doorbell;         // counts the converters' reports; waited on by the player
    uint8_t reserved[900];
    uint8_t openParam[48];    // the main window's PlayOpenParam, opaque to the player
    int32_t descriptionFile;  // 0 or 1
    int32_t reserved2;
};

struct ConvertTaskSlot {
    int32_t inUse;
    char paths[16][260];
    int32_t channels[16];
    int32_t count;
    int32_t soundChannel;
    int32_t startMs;
    int32_t endMs;
    char output[260];
};

struct ConvertStatusSlot {
    int32_t done;
    int32_t newReport;
    int32_t state;    // 1: end of the task; otherwise progress
    int32_t value;    // at the end 0 success, 1 failure; otherwise the position in ms
    int32_t context;  // the player's token (group index + 1); 0 for none
};

#pragma pack(pop)

static_assert(sizeof(ConvertShmHeader) == 1048);
static_assert(offsetof(ConvertShmHeader, videoFlags) == 0);
static_assert(offsetof(ConvertShmHeader, saturation) == 64);
static_assert(offsetof(ConvertShmHeader, hue) == 68);
static_assert(offsetof(ConvertShmHeader, brightness) == 72);
static_assert(offsetof(ConvertShmHeader, contrast) == 76);
static_assert(offsetof(ConvertShmHeader, maxIFrame) == 80);
static_assert(offsetof(ConvertShmHeader, frameGapLimit) == 84);
static_assert(offsetof(ConvertShmHeader, doorbell) == 88);
static_assert(offsetof(ConvertShmHeader, openParam) == 992);
static_assert(offsetof(ConvertShmHeader, descriptionFile) == 1040);
static_assert(offsetof(ConvertShmHeader, reserved2) == 1044);

static_assert(sizeof(ConvertTaskSlot) == 4504);
static_assert(offsetof(ConvertTaskSlot, inUse) == 0);
static_assert(offsetof(ConvertTaskSlot, paths) == 4);
static_assert(offsetof(ConvertTaskSlot, channels) == 4164);
static_assert(offsetof(ConvertTaskSlot, count) == 4228);
static_assert(offsetof(ConvertTaskSlot, soundChannel) == 4232);
static_assert(offsetof(ConvertTaskSlot, startMs) == 4236);
static_assert(offsetof(ConvertTaskSlot, endMs) == 4240);
static_assert(offsetof(ConvertTaskSlot, output) == 4244);

static_assert(sizeof(ConvertStatusSlot) == 20);
static_assert(offsetof(ConvertStatusSlot, done) == 0);
static_assert(offsetof(ConvertStatusSlot, newReport) == 4);
static_assert(offsetof(ConvertStatusSlot, state) == 8);
static_assert(offsetof(ConvertStatusSlot, value) == 12);
static_assert(offsetof(ConvertStatusSlot, context) == 16);

inline constexpr char kConverterProgramName[] = "TarvikConvert";
// Places beyond this are refused by both sides (far above any processor count).
inline constexpr int kMaxConvertPlaces = 1024;

constexpr size_t ConvertTaskOffset(int place) { return sizeof(ConvertShmHeader) + place * sizeof(ConvertTaskSlot); }
constexpr size_t ConvertStatusAreaOffset(int places) { return ConvertTaskOffset(places); }
constexpr size_t ConvertStatusOffset(int place) { return place * sizeof(ConvertStatusSlot); }
constexpr size_t ConvertStatusAreaSize(int places) { return places * sizeof(ConvertStatusSlot); }
constexpr size_t ConvertMappingSize(int places) {
    return ConvertStatusAreaOffset(places) + ConvertStatusAreaSize(places);
}

static_assert(ConvertTaskOffset(2) == 10056 && ConvertStatusAreaOffset(4) == 19064);
static_assert(ConvertStatusOffset(2) == 40 && ConvertStatusAreaSize(4) == 80 && ConvertMappingSize(4) == 19144);
