/*
 * Repacks the interface's video and audio parameters into the blocks that the AVI and 264 writers
 * take. The AVI blocks start zeroed and are filled by field, while the 264 blocks are built in one
 * list whose order must match the struct, led by 0 for video and 1 for audio.
 */
#include "plugins/common/writer_params.h"

#include <cstring>

AviVideoBlock ToAviVideoBlock(const ZIDERO_VIDEO_PARAM& param) {
    AviVideoBlock block{};
    block.width = param.width;
    block.height = param.height;
    block.frameRate = param.frameRate;
    // Copying at most one byte less than the field leaves a terminating zero from the cleared
    // block.
    memcpy(block.codec, param.codec, strnlen(param.codec, sizeof block.codec - 1));
    return block;
}

AviAudioBlock ToAviAudioBlock(const ZIDERO_AUDIO_PARAM& param, bool normalAvi) {
    AviAudioBlock block{};
    block.channels = param.channels;
    block.sampleRate = param.sampleRate;
    block.bitsPerSample = param.bitsPerSample;
    if (normalAvi) {
        // Any type other than G711A is labelled mu-law.
        block.formatTag = param.audioType == ZIDERO_AUDIO_TYPE_G711A ? kAviFormatALaw : kAviFormatMuLaw;
        block.rateValue = param.bitRate;
    } else {
        block.formatTag = kAviFormatG726;
        block.rateValue = param.value12;
    }
    return block;
}

Stream264VideoBlock To264VideoBlock(const ZIDERO_VIDEO_PARAM& param) {
    return {0, {param.width, param.height, param.value8, param.value12, param.frameRate, param.value20,
                param.value24}};
}

Stream264AudioBlock To264AudioBlock(const ZIDERO_AUDIO_PARAM& param) {
    return {1, param.channels, param.sampleRate, param.value8, param.value12, param.bitsPerSample};
}
