// Decoding a channel's sound frames, as read, to 16-bit mono samples at
// 8 kHz: pcm_alaw, pcm_mulaw, 16-bit PCM or adpcm_g726 (bare, or in the
// recorders' blocks, split first; the bit rate, when the reader does not
// name it, from the first block's size), through libswresample when the
// decoder gives another format. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "outside/zentho/media/audio_block_splitter.h"
#include "outside/zentho/media/audio_format.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace zentho {

inline constexpr int kOutputSampleRate = 8000;

class AudioDecoder {
public:
    // Null when the coding has no decoder here (none, the native family's).
    static std::unique_ptr<AudioDecoder> Create(const AudioFormat& format);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Appends the samples of one frame to `out`. A frame the decoder refuses
    // gives nothing.
    void Decode(const uint8_t* data, size_t size, std::vector<int16_t>& out);
    // True once the sound cannot be decoded (logged); it stays muted.
    bool Failed() const { return failed_; }
    // Forgets what earlier frames left in the decoder (a seek).
    void Flush();

private:
    explicit AudioDecoder(const AudioFormat& format);
    bool OpenCodec(int g726BitRate);
    void Convert(const AVFrame& frame, std::vector<int16_t>& out);
    void DecodePayload(const uint8_t* data, size_t size, std::vector<int16_t>& out);

    AudioFormat format_;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwrContext* resampler_ = nullptr;
    bool failed_ = false;            // the codec could not be opened
    std::optional<G726Packing> packing_;  // G.726: from the first frame that tells it
    int framesOfNoRate_ = 0;
    std::vector<uint8_t> payload_;        // G.726 blocks without their heads
};

}  // namespace zentho
