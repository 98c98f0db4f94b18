/*
 * Feeds pictures to an FFmpeg encoder and hands back packets. The constructor picks the codec
 * once, and the later branches follow the codec id in the context. Callers alternate Send and
 * Receive, then send null and go on receiving until it returns false. EncodedTrack needs the first
 * packet, because H.264 parameter sets exist only in the stream.
 */
#include "outside/zentho/convert/video_encoder.h"

#include <atomic>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavutil/opt.h>
}

#include "outside/zentho/media/annexb_parameter_sets.h"

namespace zentho {

namespace {

std::atomic<bool> libx264Missing{false};

// MPEG-4's fixed quantiser: near the quality libx264 reaches at its default.
constexpr int kMpeg4Quantiser = 3;

const AVCodec* Libx264() { return libx264Missing.load() ? nullptr : avcodec_find_encoder_by_name("libx264"); }

}  // namespace

bool Libx264Available() { return Libx264() != nullptr; }

void SetLibx264MissingForTests(bool missing) { libx264Missing = missing; }

VideoEncoder::VideoEncoder(const EncoderSettings& settings) : frame_(NewFrame()) {
    const AVCodec* codec = Libx264();
    const bool h264 = codec != nullptr;
    if (!h264) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec || !frame_) throw std::runtime_error("no video encoder");
    context_ = avcodec_alloc_context3(codec);
    if (!context_) throw std::runtime_error("no video encoder");
    // av_d2q turns the rate into a fraction: 29.97 becomes 2997/100 and the time base 100/2997, so
    // one pts step is one picture. A rate of zero or below counts as 25.
    const AVRational rate = av_d2q(settings.frameRate > 0 ? settings.frameRate : 25, 1001000);
    context_->width = settings.width;
    context_->height = settings.height;
    context_->pix_fmt = AV_PIX_FMT_YUV420P;
    context_->framerate = rate;
    context_->time_base = av_inv_q(rate);
    context_->gop_size = settings.gop;
    context_->max_b_frames = 0;
    if (h264) {
        av_opt_set(context_->priv_data, "preset", "veryfast", 0);
        // Key frames where the GOP says, not at scene changes.
        av_opt_set(context_->priv_data, "x264-params", "scenecut=0", 0);
    } else {
        // The global header flag puts the MPEG-4 header into extradata, where Extradata() finds
        // it. The qscale flag makes the encoder use global_quality, given in lambda units, as a
        // fixed quantiser.
        context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_QSCALE;
        context_->global_quality = FF_QP2LAMBDA * kMpeg4Quantiser;
    }
    if (avcodec_open2(context_, codec, nullptr) < 0) {
        // The destructor does not run when a constructor throws, so the context is freed here.
        avcodec_free_context(&context_);
        throw std::runtime_error(std::string("the video encoder does not open: ") + codec->name);
    }
}

VideoEncoder::~VideoEncoder() { avcodec_free_context(&context_); }

AVCodecID VideoEncoder::Codec() const { return context_->codec_id; }

std::vector<uint8_t> VideoEncoder::Extradata() const {
    if (context_->codec_id == AV_CODEC_ID_H264 || !context_->extradata) return {};
    return {context_->extradata, context_->extradata + context_->extradata_size};
}

bool VideoEncoder::Send(const AVFrame* picture, int64_t index) {
    if (!picture) return avcodec_send_frame(context_, nullptr) >= 0;
    // The previous reference must go first, as av_frame_ref expects an empty target. Working on an
    // own reference leaves the caller's pts and picture type unchanged.
    av_frame_unref(frame_.get());
    if (av_frame_ref(frame_.get(), picture) < 0) return false;
    frame_->pts = index;
    frame_->pict_type = AV_PICTURE_TYPE_NONE;
    return avcodec_send_frame(context_, frame_.get()) >= 0;
}

bool VideoEncoder::Receive(AVPacketPtr& packet) {
    if (!packet) packet = NewPacket();
    return packet && avcodec_receive_packet(context_, packet.get()) >= 0;
}

VideoTrack EncodedTrack(const VideoEncoder& encoder, const EncoderSettings& settings, const AVPacket& first) {
    VideoTrack track;
    track.codec = encoder.Codec();
    track.width = settings.width;
    track.height = settings.height;
    track.frameRate = settings.frameRate;
    track.parameterSets = track.codec == AV_CODEC_ID_H264
                              ? AnnexBParameterSets(first.data, static_cast<size_t>(first.size))
                              : encoder.Extradata();
    return track;
}

}  // namespace zentho
