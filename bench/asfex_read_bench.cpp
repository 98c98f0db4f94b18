// Reading a five-minute recording with the ASF library against libavformat's
// demuxer (parsing off, no stream probing): every frame, and opening up to
// the first frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "outside/asfex/asfex.h"

namespace {

constexpr int kSeconds = 300;
constexpr int kFramesPerSecond = 25;
constexpr size_t kKeyFrameBytes = 60000;
// With one key frame and 24 others, a second of video holds 60000 + 24 * 8000 = 252000 bytes,
// about 75.6 MB over the 300 seconds.
constexpr size_t kOtherFrameBytes = 8000;
constexpr int kAudioIntervalMs = 26;  // 104 bytes of 32 kbit/s audio
constexpr int kInfoIntervalMs = 200;

// A linear congruential generator whose 32-bit state wraps by design. The same seed gives the same
// bytes, so every run reads the same content. The top byte is taken because the low bits of such a
// generator repeat after short periods.
std::vector<uint8_t> Noise(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    for (uint8_t& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

// A key frame every second, the streams interleaved by time. Payloads need
// not decode.
class Recording {
public:
    // Any early return leaves ok_ false, and the benchmarks then skip themselves instead of
    // reading a file that is not there.
    Recording() {
        char folder[] = "/tmp/asfex_bench.XXXXXX";
        if (!mkdtemp(folder)) return;
        folder_ = folder;
        path_ = folder_ + "/recording.asf";
        const std::vector<uint8_t> key = Noise(kKeyFrameBytes, 1);
        const std::vector<uint8_t> other = Noise(kOtherFrameBytes, 2);
        const std::vector<uint8_t> audio = Noise(104, 3);
        const std::vector<uint8_t> info = Noise(60, 4);
        AsfWriter* writer = nullptr;
        if (ASF_CreateWriter(&writer, path_.c_str()) != 0) return;
        const AsfVideoParams video{0, 1280, 720, 0, 0, kFramesPerSecond, 0, 0};
        const AsfAudioParams sound{1, 1, 8000, 0, 0, 16};
        int streams[3] = {};
        ASF_SetVideoStreamParams(writer, &streams[0], &video);
        ASF_SetAudioStreamParams(writer, &streams[1], &sound);
        ASF_SetBinaryStreamParams(writer, &streams[2], info.data(), 60);
        const int frameMs = 1000 / kFramesPerSecond;
        int nextAudio = 0;
        int nextInfo = 0;
        // 7500 pictures, 40 ms apart, the last at 299960 ms. With 11537 audio and 1500 info frames
        // beside them, the loop makes 20537 writes.
        for (int frame = 0; frame < kSeconds * kFramesPerSecond; ++frame) {
            const int time = frame * frameMs;
            // Catches up with all audio due by this picture, so timestamps never run backwards in
            // the file: the picture at 40 ms is preceded by the audio of 26 ms, and the one at 80
            // ms by that of 52 and 78 ms.
            for (; nextAudio <= time; nextAudio += kAudioIntervalMs)
                ASF_WriteFrame(writer, streams[1], nextAudio, audio.data(), 104, 0);
            const bool isKey = frame % kFramesPerSecond == 0;
            const std::vector<uint8_t>& picture = isKey ? key : other;
            ASF_WriteFrame(writer, streams[0], time, picture.data(),
                           static_cast<uint32_t>(picture.size()), isKey);
            // 200 ms is five picture intervals, so an info frame carries the same time as the
            // picture just written.
            for (; nextInfo <= time; nextInfo += kInfoIntervalMs)
                ASF_WriteFrame(writer, streams[2], nextInfo, info.data(), 60, 0);
        }
        // Both results have to be read while the writer still exists.
        ok_ = ASF_EndWriting(writer) == 0 && ASF_Fd(writer) == 0;
        ASF_DestroyWriter(writer);
    }
    ~Recording() {
        // The file goes first, since rmdir removes only an empty folder.
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }

    bool Ok() const { return ok_; }
    const char* Path() const { return path_.c_str(); }

private:
    std::string folder_;
    std::string path_;
    bool ok_ = false;
};

// The recording is written on the first call and shared by all four benchmarks. Each of them calls
// this through Ok() before its loop, so the writing is not timed.
const Recording& TheRecording() {
    static const Recording recording;
    return recording;
}

AVFormatContext* OpenWithLibav(const char* path) {
    // The context is allocated by hand because the flag has to be set before the file is opened.
    // When opening fails, avformat_open_input frees the context itself, so returning null leaks
    // nothing.
    AVFormatContext* context = avformat_alloc_context();
    context->flags |= AVFMT_FLAG_NOPARSE;
    if (avformat_open_input(&context, path, nullptr, nullptr) != 0) return nullptr;
    return context;
}

// Takes totals over all iterations, not values per pass; the library divides them by the measured
// time to report rates.
void Count(benchmark::State& state, int64_t frames, int64_t bytes) {
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(bytes);
}

void BM_AsfexReadEveryFrame(benchmark::State& state) {
    if (!TheRecording().Ok()) return state.SkipWithError("no recording");
    int64_t frames = 0;
    int64_t bytes = 0;
    // Opening and closing the reader are part of each timed pass, as they are on the libavformat
    // side. Frames of all three streams are counted, not only pictures.
    for (auto _ : state) {
        AsfReader* reader = nullptr;
        ASF_CreateReader(&reader, TheRecording().Path());
        AsfFrame frame{};
        while (ASF_ReadFrame(reader, &frame) == 0) {
            ++frames;
            bytes += frame.length;
            // Giving the frame back is timed too, matching av_packet_unref in the other loop.
            ASF_FreeFrame(&frame);
        }
        ASF_DestroyReader(reader);
    }
    Count(state, frames, bytes);
}
BENCHMARK(BM_AsfexReadEveryFrame)->Unit(benchmark::kMillisecond);

void BM_LibavReadEveryPacket(benchmark::State& state) {
    if (!TheRecording().Ok()) return state.SkipWithError("no recording");
    int64_t frames = 0;
    int64_t bytes = 0;
    // One packet serves every read; unreferencing it after each use drops the payload but keeps
    // the packet itself for the next one.
    AVPacket* packet = av_packet_alloc();
    for (auto _ : state) {
        AVFormatContext* context = OpenWithLibav(TheRecording().Path());
        while (av_read_frame(context, packet) >= 0) {
            ++frames;
            bytes += packet->size;
            av_packet_unref(packet);
        }
        avformat_close_input(&context);
    }
    av_packet_free(&packet);
    Count(state, frames, bytes);
}
BENCHMARK(BM_LibavReadEveryPacket)->Unit(benchmark::kMillisecond);

void BM_AsfexOpenInfoAndFirstFrame(benchmark::State& state) {
    if (!TheRecording().Ok()) return state.SkipWithError("no recording");
    // Each iteration starts from a new reader and also pays for destroying it, so the figure
    // covers open, file info, first frame and close.
    for (auto _ : state) {
        AsfReader* reader = nullptr;
        ASF_CreateReader(&reader, TheRecording().Path());
        AsfFileInfo info{};
        ASF_ReadFileInfo(reader, &info);
        AsfFrame frame{};
        ASF_ReadFrame(reader, &frame);
        benchmark::DoNotOptimize(frame.length);
        ASF_FreeFrame(&frame);
        ASF_DestroyReader(reader);
    }
}
BENCHMARK(BM_AsfexOpenInfoAndFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_LibavOpenAndFirstPacket(benchmark::State& state) {
    if (!TheRecording().Ok()) return state.SkipWithError("no recording");
    // Allocated outside the loop, so only opening, the first read and closing are timed.
    AVPacket* packet = av_packet_alloc();
    for (auto _ : state) {
        AVFormatContext* context = OpenWithLibav(TheRecording().Path());
        av_read_frame(context, packet);
        benchmark::DoNotOptimize(packet->size);
        av_packet_unref(packet);
        avformat_close_input(&context);
    }
    av_packet_free(&packet);
}
BENCHMARK(BM_LibavOpenAndFirstPacket)->Unit(benchmark::kMicrosecond);

}  // namespace
