/*
 * Builds a libavformat context in Open, feeds it packets and ends the file in Finish, in that
 * order. Video goes through the presentation order when there is one, then through WriteTimed,
 * which turns microseconds into the stream's ticks; sound goes straight to the muxer. libavformat
 * interleaves the two tracks. A failed step leaves the context in place, and the destructor frees
 * it.
 */
#include "outside/zentho/convert/muxer_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include "foundation/helpers/log.h"

namespace zentho {

namespace {

constexpr AVRational kMicroseconds = {1, 1000000};

}  // namespace

const char* MuxerFormatOf(const std::string& extension) {
    if (extension == ".mp4") return "mp4";
    if (extension == ".avi") return "avi";
    return nullptr;
}

MuxerOutput::~MuxerOutput() { CloseFile(); }

bool MuxerOutput::Succeeded(int result, const char* step) {
    if (result >= 0) return true;
    // Later failures only return false, so a full disk does not add a log line for each packet.
    if (!failureLogged_) {
        failureLogged_ = true;
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, reason, sizeof reason);
        CLog::Write(CLog::GetInstance(), 2, "%s: %s failed: %s", path_.c_str(), step, reason);
    }
    return false;
}

void MuxerOutput::CloseFile() {
    if (!context_) return;
    // avformat_free_context does not close the output file, so that goes first. It does free the
    // streams, hence the nulled track pointers.
    if (context_->pb) avio_closep(&context_->pb);
    avformat_free_context(context_);
    context_ = nullptr;
    video_ = nullptr;
    audio_ = nullptr;
}

bool MuxerOutput::Open(const std::string& path, const char* format, const VideoTrack& video,
                       const AVCodecParameters* audio, const std::string& comment, const std::string& artist) {
    path_ = path;
    if (avformat_alloc_output_context2(&context_, nullptr, format, path.c_str()) < 0 || !context_) return false;
    video_ = avformat_new_stream(context_, nullptr);
    if (!video_) return false;
    const double rate = video.frameRate > 0 ? video.frameRate : 25;
    // 25 frames a second give 40000 us, which WriteTimed uses as each picture's duration.
    frameUs_ = std::llround(1e6 / rate);
    AVCodecParameters& par = *video_->codecpar;
    par.codec_type = AVMEDIA_TYPE_VIDEO;
    par.codec_id = video.codec;
    par.width = video.width;
    par.height = video.height;
    par.format = AV_PIX_FMT_YUV420P;
    // The codec parameters own this block and FFmpeg frees it, so it must come from its allocator.
    // Its bitstream readers may read past the end, hence the zeroed padding.
    par.extradata = static_cast<uint8_t*>(av_mallocz(video.parameterSets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par.extradata) return false;
    std::memcpy(par.extradata, video.parameterSets.data(), video.parameterSets.size());
    par.extradata_size = static_cast<int>(video.parameterSets.size());
    // Numerator and denominator are held to 1000. A rate of 25 becomes 25/1, so an AVI tick lasts
    // 1/25 s, while in MP4 the same 40 ms are 3600 ticks.
    const AVRational frameRate = av_d2q(rate, 1000);
    video_->avg_frame_rate = frameRate;
    // AVI counts frames: its time base is the frame interval, else it fills
    // each tick between two frames with an empty chunk.
    video_->time_base = std::strcmp(format, "avi") == 0 ? av_inv_q(frameRate) : AVRational{1, 90000};
    if (audio) {
        audio_ = avformat_new_stream(context_, nullptr);
        if (!audio_ || avcodec_parameters_copy(audio_->codecpar, audio) < 0) return false;
        audio_->time_base = AVRational{1, audio->sample_rate > 0 ? audio->sample_rate : 8000};
    }
    // The texts have to be in place before the header is written.
    if (!comment.empty()) av_dict_set(&context_->metadata, "comment", comment.c_str(), 0);
    if (!artist.empty()) av_dict_set(&context_->metadata, "artist", artist.c_str(), 0);
    if (!Succeeded(avio_open(&context_->pb, path.c_str(), AVIO_FLAG_WRITE), "opening")) return false;
    // AVI keeps no presentation times: a player reorders as it decodes.
    if (std::strcmp(format, "mp4") == 0 && video.codec == AV_CODEC_ID_H264)
        order_ = std::make_unique<PresentationOrder>();
    return Succeeded(avformat_write_header(context_, nullptr), "writing the header");
}

bool MuxerOutput::WriteVideo(const AVPacket& packet, int64_t timeUs) {
    if (!context_) return false;
    if (!order_) return WriteTimed(packet, timeUs, timeUs);
    // The order may hold the packet beyond this call, so it gets a reference of its own and the
    // caller's packet stays unchanged.
    AVPacketPtr copy = NewPacket();
    if (!copy || av_packet_ref(copy.get(), &packet) < 0) return false;
    order_->Add(std::move(copy), timeUs);
    return WriteOrdered();
}

bool MuxerOutput::WriteOrdered() {
    PresentationOrder::Timed timed;
    // One added packet can let none or several go; none is not a failure.
    while (order_->Next(timed))
        if (!WriteTimed(*timed.packet, timed.decodeUs, timed.presentUs)) return false;
    return true;
}

bool MuxerOutput::WriteTimed(const AVPacket& packet, int64_t decodeUs, int64_t presentUs) {
    AVPacketPtr copy = NewPacket();
    if (!copy || av_packet_ref(copy.get(), &packet) < 0) return false;
    copy->stream_index = video_->index;
    // The time base is read from the stream each time, since writing the header may have changed
    // the one Open asked for.
    int64_t dts = av_rescale_q(decodeUs, kMicroseconds, video_->time_base);
    // With ticks of 1/25 s, pictures at 0 and 10 ms both round to 0, and the second is moved to 1
    // because decoding times must rise.
    if (dts <= lastDts_) dts = lastDts_ + 1;  // two frames closer than a tick
    lastDts_ = dts;
    copy->dts = dts;
    // Muxers refuse a picture shown before it is decoded, so a decoding time moved up takes the
    // presentation time with it.
    copy->pts = std::max(dts, av_rescale_q(presentUs, kMicroseconds, video_->time_base));
    copy->duration = std::max<int64_t>(1, av_rescale_q(frameUs_, kMicroseconds, video_->time_base));
    return Succeeded(av_interleaved_write_frame(context_, copy.get()), "writing");
}

bool MuxerOutput::WriteAudio(const AVPacket& packet, AVRational timeBase) {
    if (!context_ || !audio_) return false;
    AVPacketPtr copy = NewPacket();
    if (!copy || av_packet_ref(copy.get(), &packet) < 0) return false;
    copy->stream_index = audio_->index;
    // For 8000 Hz sound, a time of 20 in a 1/1000 time base becomes 160 ticks.
    av_packet_rescale_ts(copy.get(), timeBase, audio_->time_base);
    return Succeeded(av_interleaved_write_frame(context_, copy.get()), "writing");
}

bool MuxerOutput::Finish() {
    if (!context_) return false;
    if (order_) {
        // Tells the order that no more pictures come, so the ones it still holds can be written
        // ahead of the trailer.
        order_->End();
        if (!WriteOrdered()) return false;
    }
    const bool written = Succeeded(av_write_trailer(context_), "writing the end");
    // Closing flushes buffered bytes, so a write error may show only here and has to count in the
    // result. It also nulls pb, which keeps CloseFile from closing it again.
    const bool closed = Succeeded(avio_closep(&context_->pb), "closing");
    CloseFile();
    return written && closed;
}

}  // namespace zentho
