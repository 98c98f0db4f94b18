// The whole-recording reads several benchmarks measure: every frame through a
// loaded media-source module, and every packet through libavformat's demuxer
// of the same container, the baseline. Each reads the file once an iteration
// and reports frames a second.
#pragma once

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <string>

#include "media_source/zidero.h"

namespace benchsupport {

inline void CountFrames(benchmark::State& state, int64_t frames) {
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// `module` holds the ZIDERO_ export pointers of a loaded module.
template <typename Module>
void ReadEveryFrameThroughModule(benchmark::State& state, const Module& module, const std::string& path) {
    int64_t frames = 0;
    for (auto _ : state) {
        void* handle = nullptr;
        if (module.ZIDERO_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &handle) != 0) {
            state.SkipWithError("the recording does not open");
            return;
        }
        ZIDERO_FRAME frame{};
        while (module.ZIDERO_FEReadFrame(handle, &frame, nullptr) == 0) {
            benchmark::DoNotOptimize(frame.data[frame.size - 1]);
            ++frames;
        }
        module.ZIDERO_FECloseFile(handle);
    }
    CountFrames(state, frames);
}

// Parsing off and no stream probing, as a player's demuxer would read.
inline void ReadEveryPacketThroughLibavformat(benchmark::State& state, const char* formatName,
                                              const std::string& path) {
    int64_t frames = 0;
    const AVInputFormat* format = av_find_input_format(formatName);
    for (auto _ : state) {
        AVFormatContext* context = nullptr;
        if (avformat_open_input(&context, path.c_str(), format, nullptr) != 0) {
            state.SkipWithError("libavformat does not open the recording");
            return;
        }
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(context, packet) == 0) {
            benchmark::DoNotOptimize(packet->data[packet->size - 1]);
            ++frames;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&context);
    }
    CountFrames(state, frames);
}

}  // namespace benchsupport
