// Sound decoding: each coding the readers name decodes, frame by frame as
// read, to its tone at 8 kHz mono; damaged frames give no noise.
#include "outside/zentho/media/audio_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "outside/zentho/media/audio_block_splitter.h"
#include "tests/fixtures/media_streams/g726_audio.h"
#include "tests/fixtures/media_streams/tone_audio.h"

namespace {

using zentho::AudioCoding;
using zentho::AudioFormat;

// Cuts a stream into equal frames and drops a shorter rest: 1000 bytes at 320 give three frames
// and leave 40 bytes out. frameBytes must be above zero, or the loop does not advance.
std::vector<std::vector<uint8_t>> Cut(const std::vector<uint8_t>& stream, size_t frameBytes) {
    std::vector<std::vector<uint8_t>> frames;
    for (size_t at = 0; at + frameBytes <= stream.size(); at += frameBytes)
        frames.emplace_back(stream.begin() + static_cast<ptrdiff_t>(at),
                            stream.begin() + static_cast<ptrdiff_t>(at + frameBytes));
    return frames;
}

// Runs all frames through one decoder, so its state carries over from frame to frame. Decode
// appends to the samples, which makes the result one continuous sound.
std::vector<int16_t> DecodeAll(zentho::AudioDecoder& decoder, const std::vector<std::vector<uint8_t>>& frames) {
    std::vector<int16_t> samples;
    for (const auto& frame : frames) decoder.Decode(frame.data(), frame.size(), samples);
    return samples;
}

// Two 104-byte blocks per frame, as the WAV reader hands them out.
std::vector<std::vector<uint8_t>> Paired(const std::vector<std::vector<uint8_t>>& blocks) {
    std::vector<std::vector<uint8_t>> frames;
    // Blocks 0 and 1 make the first frame, 2 and 3 the second; an odd block at the end is left
    // out. The 100 blocks of two seconds become 50 frames.
    for (size_t i = 0; i + 1 < blocks.size(); i += 2) {
        std::vector<uint8_t> frame = blocks[i];
        frame.insert(frame.end(), blocks[i + 1].begin(), blocks[i + 1].end());
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Encodes a known tone in each coding, decodes it with a fresh decoder and measures length, pitch
// and loudness of the result.
TEST(AudioDecoder, EachCodingDecodesToItsTone) {
    constexpr int kSeconds = 2;
    constexpr int kSamples = kSeconds * mediastreams::kToneSampleRate;
    const AudioFormat pcm{AudioCoding::Pcm, 8000, 1, 0};
    const AudioFormat alaw{AudioCoding::ALaw, 8000, 1, 0};
    const AudioFormat mulaw{AudioCoding::MuLaw, 8000, 1, 0};
    // A bit rate of 0 leaves the G.726 rate to be found from the blocks themselves; g726Named
    // gives it up front.
    const AudioFormat g726ByBlock{AudioCoding::G726, 8000, 1, 0};
    const AudioFormat g726Named{AudioCoding::G726, 8000, 1, 32000};
    struct Case {
        const char* what;
        AudioFormat format;
        std::vector<std::vector<uint8_t>> frames;
        int toneHz;
    };
    // The frame sizes follow from the coding: 640 bytes of 16-bit PCM and 320 bytes of A-law or
    // mu-law are both 320 samples, 40 ms at 8 kHz. G.726 comes as 25 blocks a second of 40 ms, or
    // 50 of 20 ms.
    const Case cases[] = {
        {"PCM", pcm, Cut(mediastreams::EncodedTone("pcm_s16le", kSamples, 440), 640), 440},
        {"A-law", alaw, Cut(mediastreams::EncodedTone("pcm_alaw", kSamples, 440), 320), 440},
        {"mu-law", mulaw, Cut(mediastreams::EncodedTone("pcm_mulaw", kSamples, 1000), 320), 1000},
        {"G.726 16 kbit/s blocks", g726ByBlock, mediastreams::G726AudioBlocks(kSeconds * 25, 1000, 16000), 1000},
        {"G.726 32 kbit/s blocks", g726ByBlock, mediastreams::G726AudioBlocks(kSeconds * 25, 700, 32000), 700},
        {"G.726 40 kbit/s blocks", g726ByBlock, mediastreams::G726AudioFrames(kSeconds * 50, 440), 440},
        {"G.726 rate named", g726Named, mediastreams::G726AudioBlocks(kSeconds * 25, 440, 32000), 440},
        {"G.726 in 208-byte frames", g726ByBlock, Paired(mediastreams::G726AudioFrames(kSeconds * 50, 1000)), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoder = zentho::AudioDecoder::Create(c.format);
        ASSERT_TRUE(decoder);
        const std::vector<int16_t> samples = DecodeAll(*decoder, c.frames);
        // Two seconds are 16000 samples, and 3 percent allows 480 more or fewer, so a codec may
        // hold back a little but whole stretches may not go missing.
        EXPECT_NEAR(static_cast<double>(samples.size()), kSamples, kSamples * 0.03);
        // The first 50 ms are the codec settling.
        const mediastreams::ToneReading tone = mediastreams::ReadTone(samples.data() + 400, samples.size() - 400);
        // Pitch and loudness are checked apart: a wrong bit rate or sample order spoils the pitch,
        // while a wrong scale keeps it and shows only in the RMS. For 440 Hz the limit is 8.8 Hz
        // either way.
        EXPECT_NEAR(tone.frequencyHz, c.toneHz, c.toneHz * 0.02);
        EXPECT_NEAR(tone.rms, mediastreams::kToneRms, mediastreams::kToneRms * 0.1);
    }
}

// Gives a fresh decoder one damaged frame and then a good block. The damaged part must add no
// samples, and the good block must still add its full 320.
TEST(AudioDecoder, DamagedFramesGiveNoNoise) {
    // At 32 kbit/s a 40 ms block holds 160 bytes of sound behind a four-byte head and decodes to
    // 320 samples.
    const std::vector<std::vector<uint8_t>> good = mediastreams::G726AudioBlocks(10, 1000, 32000);
    std::vector<uint8_t> tooLong = good[0];
    tooLong[2] = 0xff;  // announces 510 bytes
    std::vector<uint8_t> secondTooLong = good[0];
    // By the same count as above, where 0xff announces 510 bytes, 0x60 announces 192, but only
    // three follow. The first block is whole, so its 320 samples are still expected.
    secondTooLong.insert(secondTooLong.end(), {0x00, 0x01, 0x60, 0x00, 1, 2, 3});
    std::vector<uint8_t> garbage(164);
    // A fixed seed gives the same bytes on each run with the same library, so a failure can be
    // repeated.
    std::srand(7);
    std::generate(garbage.begin(), garbage.end(), [] { return static_cast<uint8_t>(std::rand()); });
    garbage[0] = 0x55;  // no head
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        size_t samples;
    };
    const Case cases[] = {
        {"head announcing too much", tooLong, 0},
        {"second head announcing too much", secondTooLong, 320},
        {"garbage", garbage, 0},
        {"cut inside the head", {0x00, 0x01}, 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoder = zentho::AudioDecoder::Create({AudioCoding::G726, 8000, 1, 0});
        std::vector<int16_t> samples;
        decoder->Decode(c.frame.data(), c.frame.size(), samples);
        EXPECT_EQ(samples.size(), c.samples);
        // The stream goes on as before afterwards.
        decoder->Decode(good[1].data(), good[1].size(), samples);
        // The samples were not cleared in between, so the count is the sum of both calls: 320 +
        // 320 for the frame with a good first block, 0 + 320 for the others.
        EXPECT_EQ(samples.size(), c.samples + 320);
    }
    // A-law garbage is just sound: bounded like any A-law sample.
    auto alaw = zentho::AudioDecoder::Create({AudioCoding::ALaw, 8000, 1, 0});
    std::vector<int16_t> samples;
    alaw->Decode(garbage.data(), garbage.size(), samples);
    // A-law has no head to check and one byte for each sample, so 164 bytes of garbage give 164
    // samples.
    EXPECT_EQ(samples.size(), garbage.size());
}

TEST(AudioFormatOf, TypeFirstThenFormatTagThenRates) {
    const ZIDERO_WAVE_FORMAT wave{1, 1, 8000, 16000, 2, 16, 0, 0};
    // All zero, so there is no sample rate: even plain PCM then has no usable coding.
    const ZIDERO_WAVE_FORMAT none{};
    // The last value is a rate in kbit/s, so 40 here becomes a g726BitRate of 40000.
    const zentho::AudioParameters g726Tag{1, 8000, 4, 0x45, 40};
    const zentho::AudioParameters alawTag{1, 8000, 8, 6, 64};
    const zentho::AudioParameters plain{1, 8000, 16, 1, 128};
    struct Case {
        const char* what;
        ZIDERO_WAVE_FORMAT wave;
        int type;
        int extra;
        std::optional<zentho::AudioParameters> parameters;
        AudioCoding coding;
        int g726BitRate;
    };
    // For G.726, an extra of 32000 is taken as it is and 16 is scaled to 16000, while 1 is not
    // taken for a rate and the tagged parameters give 40000. The 128 of the plain parameters is
    // not used as a G.726 rate.
    const Case cases[] = {
        {"A-law", wave, ZIDERO_AUDIO_TYPE_G711A, 0, std::nullopt, AudioCoding::ALaw, 0},
        {"mu-law", wave, ZIDERO_AUDIO_TYPE_G711U, 0, std::nullopt, AudioCoding::MuLaw, 0},
        {"G.726, rate in bit/s", wave, ZIDERO_AUDIO_TYPE_G726, 32000, std::nullopt, AudioCoding::G726, 32000},
        {"G.726, rate in kbit/s", wave, ZIDERO_AUDIO_TYPE_G726, 16, plain, AudioCoding::G726, 16000},
        {"G.726, rate from parameters", wave, ZIDERO_AUDIO_TYPE_G726, 1, g726Tag, AudioCoding::G726, 40000},
        {"G.726, rate from blocks", wave, ZIDERO_AUDIO_TYPE_G726, 0, plain, AudioCoding::G726, 0},
        {"type 0 with the G.726 tag", wave, ZIDERO_AUDIO_TYPE_PCM, 0, g726Tag, AudioCoding::G726, 40000},
        {"type 0 with the A-law tag", wave, ZIDERO_AUDIO_TYPE_PCM, 0, alawTag, AudioCoding::ALaw, 0},
        {"type 0, plain parameters", wave, ZIDERO_AUDIO_TYPE_PCM, 0, plain, AudioCoding::Pcm, 0},
        {"type 0 without parameters", wave, ZIDERO_AUDIO_TYPE_PCM, 0, std::nullopt, AudioCoding::Pcm, 0},
        {"PCM without a rate", none, ZIDERO_AUDIO_TYPE_PCM, 0, std::nullopt, AudioCoding::None, 0},
        {"native family (A-law)", wave, ZIDERO_AUDIO_TYPE_NATIVE, 0, std::nullopt, AudioCoding::ALaw, 0},
        {"unknown type", wave, 99, 0, std::nullopt, AudioCoding::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AudioFormat format = zentho::AudioFormatOf(c.wave, c.type, c.extra, c.parameters);
        EXPECT_EQ(format.coding, c.coding);
        EXPECT_EQ(format.g726BitRate, c.g726BitRate);
        // Create gives null exactly for the formats without a coding, so callers can test the
        // pointer instead of the coding.
        EXPECT_EQ(zentho::AudioDecoder::Create(format) != nullptr, c.coding != AudioCoding::None);
    }
}

// Log lines name the sound as it is: a reader that takes every sound for
// G.726 still tells the wave format tag, and an AAC track is called AAC.
TEST(AudioFormat, TheSoundKindNamedFollowsTheFormatTag) {
    // With the G.726 type a known tag gives the name, tag 0 falls back to G.726, and an unknown
    // tag is printed in hexadecimal. The A-law type keeps its own name even with the AAC tag 0xFF.
    const struct {
        int audioType;
        int formatTag;
        const char* name;
    } cases[] = {
        {ZIDERO_AUDIO_TYPE_G726, 0xFF, "AAC"},
        {ZIDERO_AUDIO_TYPE_G726, 0x1610 - 0x10, "AAC"},
        {ZIDERO_AUDIO_TYPE_G726, 0x55, "MP3"},
        {ZIDERO_AUDIO_TYPE_G726, 0x45, "G.726"},
        {ZIDERO_AUDIO_TYPE_G726, 0, "G.726"},
        {ZIDERO_AUDIO_TYPE_G726, 1, "16-bit PCM"},
        {ZIDERO_AUDIO_TYPE_G726, 0x1234, "sound of wave format tag 0x1234"},
        {ZIDERO_AUDIO_TYPE_G711A, 0xFF, "G.711 A-law"},
    };
    // One wave format serves all cases, so only the audio type and the tag can change the name.
    // Its 16 bits per sample match the "16-bit PCM" expected for tag 1.
    ZIDERO_WAVE_FORMAT wave{};
    wave.samplesPerSec = 8000;
    wave.channels = 1;
    wave.bitsPerSample = 16;
    for (const auto& c : cases) {
        zentho::AudioParameters parameters;
        parameters.formatTag = c.formatTag;
        const AudioFormat format = zentho::AudioFormatOf(wave, c.audioType, 0, parameters);
        EXPECT_EQ(zentho::SoundKindName(format), c.name) << c.formatTag;
    }
}

}  // namespace
