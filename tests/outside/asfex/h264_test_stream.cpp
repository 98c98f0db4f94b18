/*
 * Encodes a hundred pictures of moving noise and hands out copies of the first ones. Encode paints
 * a frame, sends it to the encoder and lets Drain collect the packets that are ready, then flushes
 * with a null frame for those held back. H264Pictures keeps the result in a static, so later calls
 * only copy.
 */
#include "tests/outside/asfex/h264_test_stream.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <memory>

namespace asftest {
namespace {

constexpr int kMaxPictures = 100;

// The libav free functions take the address of a pointer and null it; here that clears only the
// deleter's own copy.
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Column c of picture i shows noise column c + i, so each picture is the one before moved left by
// a pixel. The generator restarts at 7 and makes 420 columns a row whatever the index; picture 99
// needs columns up to 418.
void Paint(AVFrame* frame, int index) {
    uint32_t state = 7;
    for (int y = 0; y < kH264Height; ++y) {
        uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < kH264Width + kMaxPictures; ++x) {
            state = state * 1664525u + 1013904223u;
            const int shifted = x - index;
            if (shifted >= 0 && shifted < kH264Width) row[shifted] = static_cast<uint8_t>(state >> 24);
        }
    }
    // Both chroma planes are half size in 4:2:0, and 128 is their neutral value.
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < kH264Height / 2; ++y)
            std::fill_n(frame->data[plane] + y * frame->linesize[plane], kH264Width / 2, 128);
}

// Stops at any nonzero result, be it "needs more input" or "end of stream". The bytes are copied
// before the unref releases them.
void Drain(AVCodecContext* context, AVPacket* packet, std::vector<Picture>& pictures) {
    while (avcodec_receive_packet(context, packet) == 0) {
        pictures.push_back(Picture{
            std::vector<uint8_t>(packet->data, packet->data + packet->size),
            (packet->flags & AV_PKT_FLAG_KEY) != 0});
        av_packet_unref(packet);
    }
}

std::vector<Picture> Encode() {
    std::vector<Picture> pictures;
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    EXPECT_NE(codec, nullptr);
    if (!codec) return pictures;
    std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
    context->width = kH264Width;
    context->height = kH264Height;
    context->time_base = AVRational{1, 25};
    context->framerate = AVRational{25, 1};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->gop_size = kH264Gop;
    context->max_b_frames = 0;
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "x264-params", "scenecut=0:keyint-min=10", 0);
    EXPECT_EQ(avcodec_open2(context.get(), codec, nullptr), 0);

    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kH264Width;
    frame->height = kH264Height;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    for (int i = 0; i < kMaxPictures; ++i) {
        // The encoder may still hold a reference to the last frame's buffer, so painting needs one
        // of its own.
        EXPECT_EQ(av_frame_make_writable(frame.get()), 0);
        Paint(frame.get(), i);
        frame->pts = i;
        EXPECT_EQ(avcodec_send_frame(context.get(), frame.get()), 0);
        Drain(context.get(), packet.get(), pictures);
    }
    avcodec_send_frame(context.get(), nullptr);
    Drain(context.get(), packet.get(), pictures);
    EXPECT_EQ(pictures.size(), size_t{kMaxPictures});
    return pictures;
}

}  // namespace

std::vector<Picture> H264Pictures(int count) {
    static const std::vector<Picture> pictures = Encode();
    // The clamp keeps the range valid if encoding gave fewer pictures than asked for.
    return std::vector<Picture>(pictures.begin(),
                                       pictures.begin() + std::min<size_t>(count, pictures.size()));
}

}  // namespace asftest
