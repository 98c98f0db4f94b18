/*
 * Converts the caller's video and audio records into the blocks that AVI and .264 writers take.
 * The AVI audio form depends on the coding, while the .264 forms copy fields straight across
 * behind a kind number.
 */
#include "media_source/writer_params.h"

#include <cstring>

AviVideoBlock ToAviVideoBlock(const ZIDERO_VIDEO_PARAM& param) {
    AviVideoBlock block{};
    block.width = param.width;
    block.height = param.height;
    block.frameRate = param.frameRate;
    // Copies at most 31 bytes into a zeroed block, so the name stays terminated even if the
    // caller's is not.
    memcpy(block.codec, param.codec, strnlen(param.codec, sizeof block.codec - 1));
    return block;
}

AviAudioBlock ToAviAudioBlock(const ZIDERO_AUDIO_PARAM& param, bool normalAvi) {
    AviAudioBlock block{};
    block.channels = param.channels;
    block.sampleRate = param.sampleRate;
    block.bitsPerSample = param.bitsPerSample;
    switch (param.audioType) {
        case ZIDERO_AUDIO_TYPE_G711A:
        case ZIDERO_AUDIO_TYPE_G711U:
            // Described as it is in either kind of file, so that readers
            // decode it: its own tag, 8-bit samples, its data rate in kbit/s.
            block.channels = param.channels != 0 ? param.channels : 1;
            block.sampleRate = param.sampleRate != 0 ? param.sampleRate : kG711SampleRate;
            block.bitsPerSample = 8;
            block.formatTag = param.audioType == ZIDERO_AUDIO_TYPE_G711A ? kAviFormatALaw : kAviFormatMuLaw;
            // Uses the block's fields, after the defaults for zero channels or rate are in place.
            // 8000 Hz mono gives 64; 11025 Hz gives 88, as the division drops the remainder.
            block.rateValue = block.sampleRate * 8 * block.channels / 1000;
            break;
        case ZIDERO_AUDIO_TYPE_G726:
            block.formatTag = kAviFormatG726;
            block.rateValue = param.value12;
            break;
        default:
            block.formatTag = normalAvi ? kAviFormatMuLaw : kAviFormatG726;
            block.rateValue = normalAvi ? param.bitRate : param.value12;
            break;
    }
    return block;
}

Stream264VideoBlock To264VideoBlock(const ZIDERO_VIDEO_PARAM& param) {
    // The order matches the caller's fields from offset 0 to 24; the codec name is not passed on.
    return {0, {param.width, param.height, param.value8, param.value12, param.frameRate, param.value20,
                param.value24}};
}

Stream264AudioBlock To264AudioBlock(const ZIDERO_AUDIO_PARAM& param) {
    return {1, param.channels, param.sampleRate, param.value8, param.value12, param.bitsPerSample};
}
