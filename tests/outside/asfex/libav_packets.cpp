/*
 * Opens a file with libavformat and copies each packet's stream id, time in milliseconds, bytes
 * and key flag into plain structs that outlive the demuxer.
 */
#include "tests/outside/asfex/libav_packets.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace asftest {

LibavRead ReadWithLibav(const std::string& path) {
    LibavRead read;
    AVFormatContext* context = avformat_alloc_context();
    context->flags |= AVFMT_FLAG_NOPARSE;
    // On failure avformat_open_input itself frees the context passed in, so the early return has
    // nothing to release and leaves opened false.
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0) return read;
    read.opened = true;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        const AVStream* stream = context->streams[packet->stream_index];
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        read.packets.push_back(LibavPacket{
            stream->id, av_rescale_q(time, stream->time_base, AVRational{1, 1000}),
            std::vector<uint8_t>(packet->data, packet->data + packet->size),
            (packet->flags & AV_PKT_FLAG_KEY) != 0});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return read;
}

}  // namespace asftest
