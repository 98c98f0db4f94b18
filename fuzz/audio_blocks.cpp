// Sound frames as read, on arbitrary input: the packing of G.726 told, the
// recorders' G.726 blocks split and decoded (rate told and rate taken from the blocks) and G.711
// decoded. Nothing may be read past the frame, and no frame may give more
// samples than its bytes can code.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "outside/zentho/media/audio_block_splitter.h"
#include "outside/zentho/media/audio_decoder.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> frame(data, data + size);
    std::vector<uint8_t> payload;
    size_t firstBlock = 0;
    zentho::SplitAudioBlocks(frame.data(), frame.size(), payload, firstBlock);
    Require(payload.size() <= frame.size());
    Require(firstBlock <= payload.size());

    using zentho::AudioCoding;
    // A frame's packing names no rate but one of G.726's.
    const int packedRate = zentho::G726PackingOf({AudioCoding::G726, 8000, 1, 0}, frame.data(), frame.size()).bitRate;
    Require(packedRate == 0 || zentho::G726BitRateOf(packedRate) == packedRate);
    const zentho::AudioFormat formats[] = {
        {AudioCoding::G726, 8000, 1, 0},
        {AudioCoding::G726, 8000, 1, 16000},
        {AudioCoding::ALaw, 8000, 1, 0},
    };
    for (const zentho::AudioFormat& format : formats) {
        auto decoder = zentho::AudioDecoder::Create(format);
        Require(decoder != nullptr);
        std::vector<int16_t> samples;
        // Twice: a decoder keeps state from frame to frame.
        decoder->Decode(frame.data(), frame.size(), samples);
        decoder->Decode(frame.data(), frame.size(), samples);
        Require(samples.size() <= 2 * 4 * frame.size() + 64);
    }
    return 0;
}
