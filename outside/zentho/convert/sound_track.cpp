/*
 * Turns a channel's sound frames into muxer packets in one of two ways, fixed by the factory that
 * made the track. ForMp4 sets up a decoder and an AAC encoder, and Write passes each frame through
 * both; ForAvi sets up neither, and Write copies the coded bytes into a packet. The presence of
 * the encoder is what Write and Finish choose by. Finish has to follow the last Write, since the
 * encoder may still hold sound.
 */
#include "outside/zentho/convert/sound_track.h"

#include <algorithm>

#include "foundation/helpers/log.h"
#include "outside/zentho/convert/muxer_output.h"
#include "outside/zentho/media/audio_block_splitter.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace zentho {

SoundTrack::SoundTrack() : parameters_(avcodec_parameters_alloc()) {}

SoundTrack::~SoundTrack() { avcodec_parameters_free(&parameters_); }

std::unique_ptr<SoundTrack> SoundTrack::ForMp4(const AudioFormat& format, StopCheck stopped) {
    std::unique_ptr<SoundTrack> track(new SoundTrack());
    track->decoder_ = AudioDecoder::Create(format);
    if (!track->decoder_ || !track->parameters_) {
        CLog::Write(CLog::GetInstance(), 2, "MP4 output: the source's sound (%s) has no decoder here",
                    SoundKindName(format).c_str());
        return nullptr;
    }
    track->encoder_ = std::make_unique<AacEncoder>();
    track->stopped_ = std::move(stopped);
    if (avcodec_parameters_from_context(track->parameters_, &track->encoder_->Context()) < 0) return nullptr;
    return track;
}

std::unique_ptr<SoundTrack> SoundTrack::ForAvi(const AudioFormat& format, const std::vector<uint8_t>& firstFrame) {
    std::unique_ptr<SoundTrack> track(new SoundTrack());
    if (!track->parameters_) return nullptr;
    AVCodecParameters& par = *track->parameters_;
    par.codec_type = AVMEDIA_TYPE_AUDIO;
    par.sample_rate = format.sampleRate > 0 ? format.sampleRate : kOutputSampleRate;
    int channels = std::max(1, format.channels);
    switch (format.coding) {
    case AudioCoding::ALaw: par.codec_id = AV_CODEC_ID_PCM_ALAW; break;
    case AudioCoding::MuLaw: par.codec_id = AV_CODEC_ID_PCM_MULAW; break;
    case AudioCoding::Pcm:
        par.codec_id = AV_CODEC_ID_PCM_S16LE;
        track->bitsPerSample_ = 16;
        break;
    case AudioCoding::G726: {
        const G726Packing packing = G726PackingOf(format, firstFrame.data(), firstFrame.size());
        if (packing.bitRate == 0) {
            CLog::Write(CLog::GetInstance(), 2, "AVI output: the source's sound (%s) has no known G.726 bit rate",
                        SoundKindName(format).c_str());
            return nullptr;
        }
        par.codec_id = AV_CODEC_ID_ADPCM_G726;
        par.sample_rate = kOutputSampleRate;  // G.726 is 8 kHz mono whatever the wave format says
        channels = 1;
        par.bit_rate = packing.bitRate;
        // At 8000 samples a second, 32000 bit/s makes 4 bits a sample and 16000 makes 2; Write
        // derives packet durations from this.
        track->bitsPerSample_ = packing.bitRate / kOutputSampleRate;
        track->stripBlockHeads_ = packing.blocks;
        break;
    }
    default:
        CLog::Write(CLog::GetInstance(), 2, "AVI output: the source's sound (%s) has no place in it",
                    SoundKindName(format).c_str());
        return nullptr;
    }
    av_channel_layout_default(&par.ch_layout, channels);
    par.bits_per_coded_sample = track->bitsPerSample_;
    // Whole bytes per sample across the channels, at least 1: 16-bit stereo gives 16 * 2 / 8 = 4,
    // while 4-bit G.726 would give 0.
    par.block_align = std::max(1, track->bitsPerSample_ * channels / 8);
    return track;
}

bool SoundTrack::Write(MuxerOutput& muxer, const uint8_t* data, size_t size, int64_t atUs) {
    const int rate = parameters_->sample_rate;
    // The due time as a sample position: 500,000 µs at 8000 Hz is sample 4000. A frame due before
    // the output start is placed at 0.
    const int64_t at = std::max<int64_t>(0, atUs) * rate / 1000000;
    const AVRational timeBase = {1, rate};
    if (encoder_) {
        samples_.clear();
        decoder_->Decode(data, size, samples_);
        if (decoder_->Failed()) return false;  // logged: no silent track passes for the sound
        // The stop check runs for each packet, so a stop during a long filled silence makes Write
        // return false, just as a failed write does.
        return encoder_->Add(at, samples_, [&](AVPacket& packet) {
            return !(stopped_ && stopped_()) && muxer.WriteAudio(packet, timeBase);
        });
    }
    payload_.clear();
    if (stripBlockHeads_) {
        size_t firstBlock = 0;
        SplitAudioBlocks(data, size, payload_, firstBlock);
    } else {
        payload_.assign(data, data + size);
    }
    if (payload_.empty()) return true;
    AVPacketPtr packet = NewPacket();
    if (!packet || av_new_packet(packet.get(), static_cast<int>(payload_.size())) < 0) return false;
    std::copy(payload_.begin(), payload_.end(), packet->data);
    // A frame due before the previous one ends is pushed back to that end, so copied packets never
    // overlap; one due later keeps its time and leaves a gap.
    packet->pts = packet->dts = std::max(at, nextSample_);
    // Coded bits divided by the bits of one sample over all channels: 320 bytes of 4-bit mono are
    // 2560 / 4 = 640 samples.
    packet->duration =
        static_cast<int64_t>(payload_.size()) * 8 / (bitsPerSample_ * std::max(1, parameters_->ch_layout.nb_channels));
    nextSample_ = packet->pts + packet->duration;
    return muxer.WriteAudio(*packet, timeBase);
}

bool SoundTrack::Finish(MuxerOutput& muxer) {
    // Copied sound is written out within Write, so nothing is left over.
    if (!encoder_) return true;
    const AVRational timeBase = {1, parameters_->sample_rate};
    return encoder_->Finish([&](AVPacket& packet) { return muxer.WriteAudio(packet, timeBase); });
}

}  // namespace zentho
