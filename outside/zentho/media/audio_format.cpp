/*
 * Decides how a channel's sound is to be decoded from the values its reader gives, and names kinds
 * of sound for the log. AudioFormatOf picks the coding first; G.726 then needs only a bit rate,
 * while the other codings need a usable sample rate and channel count. Bit rates are always in
 * bit/s, and 0 means not known yet, which leaves it to G726BitRateOfBlock to find the rate from
 * the first block.
 */
#include "outside/zentho/media/audio_format.h"

#include <cstdio>

namespace zentho {

namespace {

// Wave format tags.
constexpr int kTagPcm = 1;
constexpr int kTagALaw = 6;
constexpr int kTagMuLaw = 7;
constexpr int kTagG726 = 0x45;

// The kinds of sound other programs' files carry, by wave format tag.
const char* WaveTagName(int tag) {
    switch (tag) {
        case 0x0002: return "MS ADPCM";
        case 0x0011: return "IMA ADPCM";
        case 0x0050: return "MPEG audio";
        case 0x0055: return "MP3";
        case 0x00FF:
        case 0x1600:
        case 0x1601:
        case 0x706D: return "AAC";
        case 0x0160:
        case 0x0161:
        case 0x0162:
        case 0x0163: return "WMA";
        case 0x2000: return "AC-3";
        case 0x2001: return "DTS";
        default: return nullptr;
    }
}

}  // namespace

const char* AudioCodingName(AudioCoding coding) {
    switch (coding) {
        case AudioCoding::None: return "none";
        case AudioCoding::Pcm: return "16-bit PCM";
        case AudioCoding::ALaw: return "G.711 A-law";
        case AudioCoding::MuLaw: return "G.711 mu-law";
        case AudioCoding::G726: return "G.726";
    }
    return "unknown";
}

std::string SoundKindName(const AudioFormat& format) {
    const int tag = format.formatTag;
    // A tag of 0 or one of G.726's own tells nothing against the coding.
    if (format.coding != AudioCoding::G726 || tag == 0 || tag == kTagG726 || tag == 0x40 || tag == 0x64)
        return AudioCodingName(format.coding);
    if (tag == kTagPcm) return AudioCodingName(AudioCoding::Pcm);
    if (tag == kTagALaw) return AudioCodingName(AudioCoding::ALaw);
    if (tag == kTagMuLaw) return AudioCodingName(AudioCoding::MuLaw);
    if (const char* name = WaveTagName(tag)) return name;
    char text[48];
    // The mask keeps the tag to four hex digits, so a negative or oversized value cannot lengthen
    // the text.
    std::snprintf(text, sizeof text, "sound of wave format tag 0x%04X", static_cast<unsigned>(tag) & 0xFFFFu);
    return text;
}

int G726BitRateOf(int value) {
    // Both units give the same answer: 32 and 32000 return 32000. Any other value, 0 included,
    // returns 0, so the caller can try its next source.
    for (const int kbit : {16, 24, 32, 40})
        if (value == kbit || value == kbit * 1000) return kbit * 1000;
    return 0;
}

int G726BitRateOfBlock(size_t payloadBytes) {
    // At 8 kHz, 80 bytes at 16 kbit/s last 40 ms, as do 120 at 24 and 160 at 32. The 100 bytes at
    // 40 kbit/s last only 20 ms.
    switch (payloadBytes) {
        case 80: return 16000;
        case 120: return 24000;
        case 160: return 32000;
        case 100: return 40000;
        default: return 0;
    }
}

AudioFormat AudioFormatOf(const ZIDERO_WAVE_FORMAT& wave, int audioType, int audioExtra,
                          const std::optional<AudioParameters>& parameters) {
    AudioFormat format;
    // Set before the switch so that every return carries the tag, even when the coding stays None.
    if (parameters) format.formatTag = parameters->formatTag;
    switch (audioType) {
        case ZIDERO_AUDIO_TYPE_G711A:
        case ZIDERO_AUDIO_TYPE_NATIVE:  // the .krv recordings' sound is A-law
            format.coding = AudioCoding::ALaw;
            break;
        case ZIDERO_AUDIO_TYPE_G711U: format.coding = AudioCoding::MuLaw; break;
        case ZIDERO_AUDIO_TYPE_G726: format.coding = AudioCoding::G726; break;
        case ZIDERO_AUDIO_TYPE_PCM: {
            // This type yields to the format tag. Without parameters, or with a tag other than
            // these three, the sound is taken as PCM and must still pass the 16-bit check below.
            const int tag = parameters ? parameters->formatTag : kTagPcm;
            format.coding = tag == kTagALaw    ? AudioCoding::ALaw
                            : tag == kTagMuLaw ? AudioCoding::MuLaw
                            : tag == kTagG726  ? AudioCoding::G726
                                               : AudioCoding::Pcm;
            break;
        }
        default: return format;  // unknown
    }
    if (format.coding == AudioCoding::G726) {
        // The decoder runs at 8 kHz mono whatever the wave format says.
        format.g726BitRate = G726BitRateOf(audioExtra);
        // The parameters are asked only when the extra value names no rate. If they name none
        // either, the rate stays 0 and the decoder waits for a frame to tell it.
        if (format.g726BitRate == 0 && parameters) format.g726BitRate = G726BitRateOf(parameters->kbitPerSecond);
        return format;
    }
    // Samples of 16-bit PCM or 8-bit G.711 need a rate and a channel count.
    if (wave.samplesPerSec == 0 || wave.channels == 0 || wave.channels > 2 ||
        (format.coding == AudioCoding::Pcm && wave.bitsPerSample != 16)) {
        // None makes AudioDecoder::Create return null, so no decoder is opened on a rate or layout
        // it cannot use.
        format.coding = AudioCoding::None;
        return format;
    }
    format.sampleRate = static_cast<int>(wave.samplesPerSec);
    format.channels = wave.channels;
    return format;
}

}  // namespace zentho
