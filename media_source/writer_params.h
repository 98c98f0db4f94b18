// The parameter blocks the writing exports hand to a module's writer,
// converted from the caller's records: one form for AVI writers, one for
// .264 writers. The block's size goes to the writer with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media_source/zidero.h"

struct AviVideoBlock {
    uint32_t width;
    uint32_t height;
    double frameRate;
    char codec[32];  // at most 31 bytes and a NUL
};
static_assert(sizeof(AviVideoBlock) == 48);
static_assert(offsetof(AviVideoBlock, frameRate) == 8);
static_assert(offsetof(AviVideoBlock, codec) == 16);

// AVI format tags.
constexpr uint32_t kAviFormatALaw = 6;
constexpr uint32_t kAviFormatMuLaw = 7;
constexpr uint32_t kAviFormatG726 = 69;
constexpr uint32_t kG711SampleRate = 8000;

struct AviAudioBlock {
    uint32_t channels;
    uint32_t sampleRate;
    uint32_t bitsPerSample;
    uint32_t formatTag;
    uint32_t rateValue;
};
static_assert(sizeof(AviAudioBlock) == 20);

struct Stream264VideoBlock {
    uint32_t kind;       // 0
    uint32_t values[7];  // the caller's u32 values at 0 to 24
};
static_assert(sizeof(Stream264VideoBlock) == 32);

struct Stream264AudioBlock {
    uint32_t kind;  // 1
    uint32_t value0;
    uint32_t value4;
    uint32_t value8;
    uint16_t value12;
    uint16_t value14;
};
static_assert(sizeof(Stream264AudioBlock) == 20);

AviVideoBlock ToAviVideoBlock(const ZIDERO_VIDEO_PARAM& param);
// G.711 takes its own tag (A-law 6, mu-law 7), 8-bit samples and its data
// rate in kbit/s, and G.726 tag 69 with the caller's u16 at 12 (kbit/s), in
// either flavour. Any other sound: mu-law with the caller's bit rate for the
// plain AVI flavour (`normalAvi`), else G.726 with the caller's u16 at 12.
AviAudioBlock ToAviAudioBlock(const ZIDERO_AUDIO_PARAM& param, bool normalAvi);
Stream264VideoBlock To264VideoBlock(const ZIDERO_VIDEO_PARAM& param);
Stream264AudioBlock To264AudioBlock(const ZIDERO_AUDIO_PARAM& param);
