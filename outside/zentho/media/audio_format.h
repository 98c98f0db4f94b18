// How a channel's sound is coded, from what its reader tells: the wave
// format's audio type first; a type of 0 yields to the audio parameters'
// format tag (some readers say 0 but carry G.726); the G.726 bit rate from
// the audio extra value, else the audio parameters, else the block size.
#pragma once

#include <optional>
#include <string>

#include "media_source/zidero.h"

namespace zentho {

enum class AudioCoding { None, Pcm, ALaw, MuLaw, G726 };

// ZIDERO_FEGetAudioParam's five values: channels, sample rate, bits per
// sample, format tag, kbit/s.
struct AudioParameters {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int formatTag = 0;
    int kbitPerSecond = 0;
};

struct AudioFormat {
    AudioCoding coding = AudioCoding::None;
    int sampleRate = 8000;
    int channels = 1;
    int g726BitRate = 0;  // bit/s; 0: from the size of the recorders' blocks
    int formatTag = 0;    // the wave format tag the audio parameters told; 0 when none
};

// The coding's name for log lines ("G.711 A-law").
const char* AudioCodingName(AudioCoding coding);

// The sound's kind for log lines: the coding's name, unless the reader took
// the sound for G.726 while its wave format tag names another kind (an AVI
// of AAC sound): then that kind, or the tag itself.
std::string SoundKindName(const AudioFormat& format);

AudioFormat AudioFormatOf(const ZIDERO_WAVE_FORMAT& wave, int audioType, int audioExtra,
                          const std::optional<AudioParameters>& parameters);

// The G.726 bit rate `value` names, in bit/s or kbit/s (16, 24, 32, 40);
// 0 when it names none.
int G726BitRateOf(int value);

// The G.726 bit rate of a recorder block of `payloadBytes` (its 40 or 20 ms):
// 80 bytes 16 kbit/s, 120 24, 160 32, 100 40; 0 for any other size.
int G726BitRateOfBlock(size_t payloadBytes);

}  // namespace zentho
