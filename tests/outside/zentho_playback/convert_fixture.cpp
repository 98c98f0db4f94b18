/*
 * Builds the channel groups the conversion tests open, drives conversions through the C calls and
 * reads the results back. A run goes from OpenConvert, which notes each opened handle for
 * TearDown, to ConvertAndWait, which registers a Calls object, starts the job, blocks until the
 * end call and then stops the handle. Callback fills the Calls list while the test waits in
 * WaitFor, so a mutex guards the list. The finished file is then demuxed with libavformat, either
 * to decoded pictures and their frame numbers or to raw packets and their times. Readers that
 * cannot open a file return empty results without failing the test, so callers check the counts.
 */
#include "tests/outside/zentho_playback/convert_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "outside/zentho/job_calls.h"
#include "outside/zentho/media/snapshot_writer.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/support/test_home.h"

namespace playbacktest {

// Works on a copy, so a shared group passed in stays whole. Paths from `count` up to the sixteenth
// are blanked to agree with the smaller count.
PlaybackGroup FirstPositions(const PlaybackGroup& group, int count) {
    PlaybackGroup cut = group;
    cut.count = count;
    for (int i = count; i < 16; ++i) cut.paths[i][0] = '\0';
    return cut;
}

// The path and channel are taken from `group`, not from the cut copy, where every position after
// the first has already been blanked.
PlaybackGroup OnePosition(const PlaybackGroup& group, int position) {
    PlaybackGroup one = FirstPositions(group, 1);
    std::strcpy(one.paths[0], group.paths[position]);
    one.channels[0] = group.channels[position];
    return one;
}

// The paths are copied without a length check, so each must fit its slot, and there may be no more
// than 16.
PlaybackGroup RecorderGroup(const std::vector<std::string>& paths) {
    PlaybackGroup group;
    group.count = static_cast<int>(paths.size());
    std::strcpy(group.param.moduleName, "avsrc_multi.so");
    for (size_t i = 0; i < paths.size(); ++i) std::strcpy(group.paths[i], paths[i].c_str());
    return group;
}

// The inner function's result becomes `status`: 0 when the reader reports End, 1 when the open
// fails or a read reports Error. The check at the bottom does not abort, so the caller goes on
// with the frames visited so far.
void ReadRecorderFile(const std::string& path,
                      const std::function<void(const zentho::ChannelReader&, const zentho::MediaFrame&)>& visit) {
    const PlaybackGroup group = RecorderGroup({path});
    const int status = zentho::WithNamedModule(group.param, [&](zentho::LoadedModule& module) {
        // Declared inside the callback so that the reader is destroyed before the callback hands
        // the module back.
        std::unique_ptr<zentho::ChannelReader> reader;
        if (zentho::ChannelReader::Open(module, path, 0, nullptr, 0, reader) != 0) return 1;
        for (;;) {
            // A fresh frame for each read; `visit` gets a reference that ends with this turn of
            // the loop, so it must copy what it wants to keep.
            zentho::MediaFrame frame;
            const zentho::ChannelReader::ReadStatus got = reader->Read(frame);
            if (got == zentho::ChannelReader::ReadStatus::End) return 0;
            if (got == zentho::ChannelReader::ReadStatus::Error) return 1;
            visit(*reader, frame);
        }
    });
    EXPECT_EQ(status, 0) << path;
}

std::string OutputFolder() {
    const std::string folder = testsupport::HomeRoot() + "/converted/";
    // The result is ignored because the folder exists from the second call on. One level is made,
    // so the home root must be there already.
    mkdir(folder.c_str(), 0755);
    return folder;
}

// Follows symbolic links, so a link whose target is gone counts as missing.
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Feeds the packets of the best video stream to a decoder and hands over pictures as they come
// out. All failures end quietly with nothing visited, through the same clean-up at the bottom.
void ForEachPicture(const std::string& path, const std::function<void(const QImage&)>& visit) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return;
    AVCodecContext* decoder = nullptr;
    // Negative both when the stream info cannot be read and when there is no video; `decoder` then
    // stays null and the decoding block is skipped.
    const int stream = avformat_find_stream_info(input, nullptr) >= 0
                           ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                           : -1;
    if (stream >= 0) {
        decoder = avcodec_alloc_context3(avcodec_find_decoder(input->streams[stream]->codecpar->codec_id));
        // Copies the track's parameters, including the codec's extra data. H.264 in MP4 keeps its
        // parameter sets there, and decoding would fail without them.
        avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar);
    }
    if (decoder && avcodec_open2(decoder, nullptr, nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* picture = av_frame_alloc();
        // One packet can yield no picture or several, because the decoder may hold pictures back
        // to reorder them, so it is emptied until it has no more to give.
        auto drain = [&] {
            while (avcodec_receive_frame(decoder, picture) == 0) visit(zentho::PictureAtSourceSize(*picture));
        };
        while (av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) == 0) drain();
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input has ended. Without it the pictures it
        // still holds would be lost and counts would come out short.
        avcodec_send_packet(decoder, nullptr);
        drain();
        av_frame_free(&picture);
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
}

// Adds one entry for each decoded picture, so the size doubles as the picture count.
std::vector<int> DecodedNumbers(const std::string& path) {
    std::vector<int> numbers;
    ForEachPicture(path, [&](const QImage& picture) { numbers.push_back(ReadFrameNumber(picture)); });
    return numbers;
}

std::vector<int64_t> VideoPacketTimesMs(const std::string& path) {
    std::vector<int64_t> times;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return times;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        const AVStream& stream = *input->streams[packet->stream_index];
        // Times are rescaled from the track's own time base: with 1/12800, a value of 512 becomes
        // 512 * 1000 / 12800 = 40 ms.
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
        // The bytes are copied into the string because the packet's buffer is released by the
        // unref below.
        if (input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            packets.emplace_back(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return packets;
}

// Takes the lock as late as possible: the stop call and the sleep both run without it, so the test
// can still read the list meanwhile.
void Calls::Callback(int state, int value, void* context) {
    auto& calls = *static_cast<Calls*>(context);
    if (calls.stopReturned) calls.calledAfterStop = true;
    // Done before the call is recorded, so that a test woken by the end call already finds the
    // stop's result stored.
    if (calls.handle != 0) calls.stopFromCallback = calls.stop(calls.handle);
    if (calls.slow && state == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> lock(calls.mutex);
    calls.seen.emplace_back(state, value);
    calls.changed.notify_all();
}

// The condition is tested before sleeping, so a run that has already ended returns at once. The
// list is not cleared between runs: a second run on the same object would be taken for finished
// straight away, so each run needs its own.
bool Calls::WaitFor(bool anyCall) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] {
        return anyCall ? !seen.empty() : !seen.empty() && seen.back().first == 1;
    });
}

// Returns a copy made under the lock, which the caller can walk while calls still arrive.
std::vector<std::pair<int, int>> Calls::Seen() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
}

int ConvertTest::OpenConvert(const PlaybackGroup& group, int* handle, const std::vector<std::string>& keys,
                             int widths[16], int heights[16], int maxIFrame) {
    // The keys are laid out back to back as zero-filled fixed-size arrays, the form the C call
    // takes. Copying at most size - 1 characters keeps the last byte zero, so a longer key is cut.
    std::vector<std::array<char, sizeof(ZIDERO_KEY)>> list(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) std::strncpy(list[i].data(), keys[i].c_str(), list[i].size() - 1);
    // Stand in for the size arrays when the caller does not ask for them.
    int w[16]{};
    int h[16]{};
    const int status = AVPLAY_OpenConvert(&group.param, group.paths, group.channels, group.count, 0, 0,
                                          list.empty() ? nullptr : reinterpret_cast<const ZIDERO_KEY*>(list.data()),
                                          static_cast<int>(list.size()), widths ? widths : w, heights ? heights : h,
                                          maxIFrame, handle);
    // A refused open leaves nothing to close, so just successful handles are noted.
    if (status == 0) opened_.push_back(*handle);
    return status;
}

// Uses EXPECT because gtest's ASSERT cannot return from a function with a value; after a failed
// open the caller gets kUnset. `calls` must outlive the run.
int ConvertTest::OpenOneChannel(Calls& calls) {
    int handle = kUnset;
    EXPECT_EQ(OpenConvert(FirstPositions(Group(), 1), &handle), 0);
    EXPECT_EQ(AVPLAY_SetConvertCallBack(handle, &calls, &Calls::Callback), 0);
    return handle;
}

std::vector<std::pair<int, int>> ConvertTest::ConvertAndWait(int handle, int startMs, int endMs,
                                                             const std::string& output) {
    Calls calls;
    unlink(output.c_str());
    // Registered anew for each run, as the object of the previous run was a local that is gone by
    // now.
    EXPECT_EQ(AVPLAY_SetConvertCallBack(handle, &calls, &Calls::Callback), 0);
    EXPECT_EQ(AVPLAY_StartConvert(handle, startMs, endMs, output.c_str(), 0, 0), 0);
    // A timeout is reported but not fatal, so the stop below still runs before `calls` leaves
    // scope.
    EXPECT_TRUE(calls.WaitFor());
    EXPECT_EQ(AVPLAY_StopConvert(handle), 0);  // no call of `calls` after it returns
    return calls.Seen();
}

std::pair<int, int> ConvertTest::CombineRecorderFiles(const std::vector<std::string>& sources,
                                                      const std::string& output) {
    Calls calls;
    const int handle = AVPLAY_NewMultiCombine();
    EXPECT_EQ(AVPLAY_SetCombineMultiCallBack(handle, &calls, &Calls::Callback), 0);
    calls.stop = AVPLAY_StopMultiCombine;
    for (const std::string& source : sources) {
        const PlaybackGroup group = RecorderGroup({source});
        EXPECT_EQ(AVPLAY_OpenMultiCombine(handle, &group.param, group.paths, group.channels, 1, nullptr, 0), 0);
    }
    char outputs[16][260]{};
    std::strcpy(outputs[0], output.c_str());
    // Stays at kUnset when the start is refused or no end call comes in time, so a comparison with
    // a real end fails.
    std::pair<int, int> end{kUnset, kUnset};
    if (AVPLAY_StartMultiCombine(handle, outputs) == 0 && calls.WaitFor()) end = calls.Seen().back();
    // Closed before `calls`, which the job reports to, goes out of scope.
    EXPECT_EQ(AVPLAY_CloseMultiCombine(handle), 0);
    return end;
}

// The status is ignored, since a test may have closed a handle itself or shut the engine down, and
// a second close returns 1. Conversion handles go before the base fixture cleans up.
void ConvertTest::TearDown() {
    for (const int handle : opened_) AVPLAY_CloseConvert(handle);
    PlaybackTest::TearDown();
}

}  // namespace playbacktest
