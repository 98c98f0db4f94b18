/*
 * Reads written media files back through libavformat and libavcodec so that tests can compare
 * their contents with what was meant to be written, and records the calls a job makes to its
 * callback. The three media readers open the path anew, keep no state between calls and return an
 * empty list when it cannot be opened. The recorder is shared between threads: the callback
 * appends under the mutex and notifies, the waiting side sleeps on the same condition, and the
 * list is handed out as a copy.
 */
#include "tests/outside/zentho_playback/converted_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "outside/zentho/snapshot_writer.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/support/test_home.h"

namespace playbacktest {

std::string OutputFolder() {
    const std::string folder = testsupport::HomeRoot() + "/converted/";
    mkdir(folder.c_str(), 0755);
    return folder;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<int> DecodedNumbers(const std::string& path) {
    std::vector<int> numbers;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return numbers;
    AVCodecContext* decoder = nullptr;
    const int stream = avformat_find_stream_info(input, nullptr) >= 0
                           ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                           : -1;
    if (stream >= 0) {
        decoder = avcodec_alloc_context3(avcodec_find_decoder(input->streams[stream]->codecpar->codec_id));
        // Brings the track's extradata along. H.264 in MP4 usually keeps its parameter sets there
        // and not in the packets, so the pictures would not decode without it.
        avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar);
    }
    if (decoder && avcodec_open2(decoder, nullptr, nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* picture = av_frame_alloc();
        // One packet can yield no picture or several, as the decoder holds some back for
        // reordering, so this takes pictures until it has no more to give.
        auto drain = [&] {
            while (avcodec_receive_frame(decoder, picture) == 0)
                numbers.push_back(ReadFrameNumber(zentho::PictureAtSourceSize(*picture)));
        };
        while (av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) == 0) drain();
            av_packet_unref(packet);
        }
        // A null packet starts the flush; without it the pictures still held back would be missing
        // from the end of the list.
        avcodec_send_packet(decoder, nullptr);
        drain();
        av_frame_free(&picture);
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return numbers;
}

std::vector<int64_t> VideoPacketTimesMs(const std::string& path) {
    std::vector<int64_t> times;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return times;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        const AVStream& stream = *input->streams[packet->stream_index];
        // Ticks become milliseconds through the stream's time base: 3600 ticks of 1/90000 s give
        // 40.
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            times.push_back(av_rescale_q(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, stream.time_base,
                                         AVRational{1, 1000}));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return times;
}

std::vector<std::string> VideoPackets(const std::string& path) {
    std::vector<std::string> packets;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return packets;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        if (input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            packets.emplace_back(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return packets;
}

void Calls::Callback(int state, int value, void* context) {
    auto& calls = *static_cast<Calls*>(context);
    if (calls.stopReturned) calls.calledAfterStop = true;
    // The stop call runs before the mutex is taken, so threads in WaitFor or Seen are not blocked
    // by it.
    if (calls.handle != 0 && calls.stop) calls.stopFromCallback = calls.stop(calls.handle);
    if (calls.slow && state == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> lock(calls.mutex);
    calls.seen.emplace_back(state, value);
    calls.changed.notify_all();
}

bool Calls::WaitFor(bool anyCall) {
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is tested before sleeping, so a call that came earlier still counts.
    return changed.wait_for(lock, std::chrono::seconds(30), [&] {
        return anyCall ? !seen.empty() : !seen.empty() && seen.back().first == 1;
    });
}

std::vector<std::pair<int, int>> Calls::Seen() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
}

}  // namespace playbacktest
