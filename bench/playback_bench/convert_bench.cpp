// The conversion's copy path against ffmpeg copying the same pictures, as a
// raw H.264 stream, into MP4 in a child process (the goal's baseline: at
// least 0.8 of its speed), with an in-process libavformat remux of the same
// packets beside it; the channel is five minutes of D1 at a recorder's bit
// rate. And the composing of four D1 channels of the wall's group into one
// H.264 file against a plain loop of decoding, swscale into the grid and
// libx264 with the same settings (goal: at least 0.85 of its speed).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "bench/playback_bench_group/bench_group.h"
#include "bench/playback_bench/memory_stream.h"
#include "outside/zentho/media/annexb_parameter_sets.h"
#include "outside/zentho/include/avplay.h"
#include "outside/zentho/convert/picture_composer.h"
#include "outside/zentho/media/video_decoder.h"

// POSIX leaves this declaration to the program. RunChild passes it on so that the child gets this
// process's environment.
extern char** environ;

namespace {

using namespace playbackbench;
using ConvertClock = std::chrono::steady_clock;

// Written by FfmpegCopyToMp4 and read by EngineCopyToMp4, so the baseline has to be registered
// first. It stays 0 when the baseline was filtered out or failed, and the ratio is then left out.
// g_plainComposeRate works the same way for the composing pair.
double g_ffmpegCopyRate = 0;     // pictures a second
double g_plainComposeRate = 0;   // composed pictures a second
constexpr int kComposedChannels = 4;
constexpr int kComposeGop = 250;  // what the conversion dialog passes by default

const BenchGroup& LongChannel() {
    static const BenchGroup group = LoadOrWriteBenchGroup(PLAYBACK_BENCH_CACHE, kLongChannelShape);
    return group;
}

// Holds the channel's packets in memory until the program ends. The raw file, the remux and the
// picture count in ReportRate come from this one copy, so they agree on the number of pictures.
const MemoryStream& LongStream() {
    static const MemoryStream stream = ReadMemoryStream(LongChannel().paths[0]);
    return stream;
}

std::string ScratchPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The channel's pictures as a raw H.264 file, written once.
const std::string& RawStreamFile() {
    // If the initialiser throws, the static stays uninitialised and the next call tries again;
    // once it succeeds, later calls just return the path.
    static const std::string path = [] {
        const std::string raw = ScratchPath("long_channel.h264");
        std::FILE* file = std::fopen(raw.c_str(), "wb");
        if (!file) throw std::runtime_error("cannot write " + raw);
        for (const auto& packet : LongStream().packets)
            std::fwrite(packet->data, 1, static_cast<size_t>(packet->size), file);
        // fclose flushes what stdio still buffers, so a full disk may show up here first.
        if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + raw);
        return raw;
    }();
    return path;
}

// The child's exit status; -1 when it did not run.
int RunChild(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the spawn. The null entry added
    // after the loop marks the end of the list.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    // The p variant searches PATH, so a bare "ffmpeg" is enough.
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit status and also gives -1. The caller treats any
    // nonzero value as a failure.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Assumes that an iteration handles the whole long channel. With 7500 packets, 3 iterations and
// 4.5 seconds in total, the rate is 7500 * 3 / 4.5 = 5000 pictures a second. The result also goes
// to `rate`, so a caller can keep it for a later ratio.
void ReportRate(benchmark::State& state, double seconds, double& rate) {
    rate = static_cast<double>(LongStream().packets.size()) * static_cast<double>(state.iterations()) / seconds;
    state.counters["pictures/s"] = rate;
}

// The goal's baseline.
void FfmpegCopyToMp4(benchmark::State& state) {
    try {
        // Fetched before the loop, so writing the raw file does not count towards ffmpeg's time.
        const std::string raw = RawStreamFile();
        const std::string output = ScratchPath("ffmpeg_copy.mp4");
        double seconds = 0;
        for (auto _ : state) {
            const auto start = ConvertClock::now();
            // The -y matters from the second iteration on, when the output already exists. The
            // time covers starting the process, reading the file and waiting for the exit.
            const int status = RunChild({"ffmpeg", "-v", "error", "-y", "-i", raw, "-c", "copy", output});
            const double run = std::chrono::duration<double>(ConvertClock::now() - start).count();
            if (status != 0) throw std::runtime_error("ffmpeg failed");
            state.SetIterationTime(run);
            seconds += run;
        }
        ReportRate(state, seconds, g_ffmpegCopyRate);
        state.SetLabel("child process, raw .h264 in");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
// With manual time the benchmark reports the values given to SetIterationTime, so the time spent
// in the child process is counted in full.
BENCHMARK(FfmpegCopyToMp4)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The packets from memory into libavformat's MP4 muxer, nothing else.
double RemuxOnce(const std::string& path) {
    const MemoryStream& stream = LongStream();
    // The parameter sets come from the first packet, which must therefore carry them. They are
    // extracted before the clock starts.
    const std::vector<uint8_t> sets = zentho::AnnexBParameterSets(stream.packets[0]->data,
                                                                  static_cast<size_t>(stream.packets[0]->size));
    const auto start = ConvertClock::now();
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, "mp4", path.c_str()) < 0) throw std::runtime_error("mp4");
    AVStream* video = avformat_new_stream(context, nullptr);
    // This is a request: avformat_write_header may replace it with a time base of the muxer's
    // choice, which is why the packets are rescaled to video->time_base further down.
    video->time_base = AVRational{1, 25};
    AVCodecParameters& par = *video->codecpar;
    par.codec_type = AVMEDIA_TYPE_VIDEO;
    par.codec_id = AV_CODEC_ID_H264;
    par.width = kGroupWidth;
    par.height = kGroupHeight;
    // The codec parameters own this block and avformat_free_context releases it, so it has to come
    // from libav's allocator. The zeroed padding is required by libavcodec's rules for extradata.
    par.extradata = static_cast<uint8_t*>(av_mallocz(sets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(sets.begin(), sets.end(), par.extradata);
    par.extradata_size = static_cast<int>(sets.size());
    // `written` carries the first failure along, so that later steps are skipped while the
    // clean-up below still runs and the throw comes last.
    bool written = avio_open(&context->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
                   avformat_write_header(context, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    for (const auto& source : stream.packets) {
        if (!written) break;
        // Takes a new reference to the shared data, so the changes to times and stream index below
        // touch this packet and not the cached one, which the next iteration needs unchanged.
        av_packet_ref(packet, source.get());
        packet->stream_index = 0;
        packet->duration = 1;
        // Converts from one tick a picture to the muxer's ticks: with a time base of 1/12800, a
        // duration of 1 becomes 512.
        av_packet_rescale_ts(packet, AVRational{1, 25}, video->time_base);
        written = av_interleaved_write_frame(context, packet) >= 0;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    written = written && av_write_trailer(context) >= 0;
    avio_closep(&context->pb);
    avformat_free_context(context);
    if (!written) throw std::runtime_error("remux failed");
    return std::chrono::duration<double>(ConvertClock::now() - start).count();
}

void LibavformatRemuxToMp4(benchmark::State& state) {
    try {
        const std::string output = ScratchPath("remux.mp4");
        double seconds = 0;
        for (auto _ : state) {
            const double run = RemuxOnce(output);
            state.SetIterationTime(run);
            seconds += run;
        }
        // A local takes the rate, since no other benchmark is compared with this one.
        double rate = 0;
        ReportRate(state, seconds, rate);
        state.SetLabel("in process, packets in memory");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(LibavformatRemuxToMp4)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The end a conversion tells its callback.
struct ConvertEnd {
    std::mutex mutex;
    std::condition_variable changed;
    int value = -1;

    static void Callback(int state, int value, void* context) {
        // Calls with another state are ignored; state 1 brings the end value, and TimeConversions
        // takes 0 as success.
        if (state != 1) return;
        auto& end = *static_cast<ConvertEnd*>(context);
        std::lock_guard<std::mutex> lock(end.mutex);
        end.value = value;
        end.changed.notify_all();
    }
    // Blocks until Callback has stored a value. An end that arrives before this call is not lost,
    // because the condition is tested before sleeping. -1 stands for "no end yet" and is put back
    // before returning, or the next iteration would return at once with the old value.
    int Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return value != -1; });
        const int ended = value;
        value = -1;
        return ended;
    }
};

// Runs the opened conversion `handle` over the whole group once a benchmark
// iteration, timing each to its end call, and closes it; the seconds spent.
double TimeConversions(benchmark::State& state, int handle, int durationMs, const std::string& output) {
    // The callback keeps a pointer to this local, so the handle is closed on both ways out before
    // `end` goes away.
    ConvertEnd end;
    AVPLAY_SetConvertCallBack(handle, &end, &ConvertEnd::Callback);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = ConvertClock::now();
        // Wait is reached just when the start succeeded; after a refused start no end might come
        // and the wait could last forever.
        const bool done = AVPLAY_StartConvert(handle, 0, durationMs, output.c_str(), 0, 0) == 0 && end.Wait() == 0;
        const double run = std::chrono::duration<double>(ConvertClock::now() - start).count();
        if (!done) {
            // The function owns the closing of the handle, as its callers do not close it, so this
            // must happen before the throw.
            AVPLAY_CloseConvert(handle);
            throw std::runtime_error("the conversion failed");
        }
        state.SetIterationTime(run);
        seconds += run;
    }
    AVPLAY_CloseConvert(handle);
    return seconds;
}

// The whole channel through AVPLAY_StartConvert: the module's reads, the
// parameter sets, the muxer and the progress calls.
void EngineCopyToMp4(benchmark::State& state) {
    try {
        const BenchGroup& group = LongChannel();
        int widths[16]{};
        int heights[16]{};
        int handle = 0;
        // Opening happens once, outside the timed part; the iterations then reuse the handle for
        // conversions from 0 to durationMs.
        if (AVPLAY_OpenConvert(&group.param, group.paths, group.channels, 1, 0, 0, nullptr, 0, widths, heights, 0,
                               &handle) != 0)
            throw std::runtime_error("the channel does not open");
        const double seconds = TimeConversions(state, handle, group.durationMs, ScratchPath("engine_copy.mp4"));
        double rate = 0;
        ReportRate(state, seconds, rate);
        if (g_ffmpegCopyRate > 0) state.counters["of ffmpeg"] = rate / g_ffmpegCopyRate;
        state.SetLabel("goal: 0.8 of ffmpeg");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(EngineCopyToMp4)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The wall's first four channels, read once.
const std::vector<MemoryStream>& ComposeStreams() {
    static const std::vector<MemoryStream> streams = [] {
        const BenchGroup group = LoadOrWriteBenchGroup(PLAYBACK_BENCH_CACHE);
        std::vector<MemoryStream> read;
        // Reads the positions 0 to 3, the same number of channels that EngineComposeFourChannels
        // asks for.
        for (int position = 0; position < kComposedChannels; ++position)
            read.push_back(ReadMemoryStream(group.paths[position]));
        return read;
    }();
    return streams;
}

// libx264 as the conversion sets it up: veryfast, no B-frames, key frames
// only every `gop` pictures.
AVCodecContext* OpenPlainEncoder(int width, int height, int gop) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context) throw std::runtime_error("no libx264");
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->framerate = AVRational{25, 1};
    // One tick is one picture, which lets PlainComposeOnce use the picture's index as its pts.
    context->time_base = AVRational{1, 25};
    context->gop_size = gop;
    context->max_b_frames = 0;
    // Private options of libx264 have to be set before avcodec_open2. scenecut=0 stops the encoder
    // from placing key frames at scene changes, leaving the distance to gop_size.
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "x264-params", "scenecut=0", 0);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        throw std::runtime_error("libx264 does not open");
    }
    return context;
}

// Decodes picture after picture of each stream, scales each into its cell of
// one YUV picture and encodes it; the seconds taken.
double PlainComposeOnce() {
    // Called before the clock starts, so reading the streams is not timed. Opening the decoders
    // and the encoder is.
    const std::vector<MemoryStream>& streams = ComposeStreams();
    const zentho::ComposeLayout layout = zentho::ComposeLayoutFor(kComposedChannels, kGroupWidth, kGroupHeight);
    const auto start = ConvertClock::now();
    std::vector<AVCodecContext*> decoders;
    for (int i = 0; i < kComposedChannels; ++i) {
        AVCodecContext* decoder = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
        // Takes the thread count from the engine's own rule for four channels, so the loop is not
        // given a different decoding budget.
        decoder->thread_count = zentho::DecoderThreadsFor(kComposedChannels);
        if (avcodec_open2(decoder, nullptr, nullptr) < 0) throw std::runtime_error("no H.264 decoder");
        decoders.push_back(decoder);
    }
    AVCodecContext* encoder = OpenPlainEncoder(layout.Width(), layout.Height(), kComposeGop);
    AVFrame* grid = av_frame_alloc();
    grid->format = AV_PIX_FMT_YUV420P;
    grid->width = layout.Width();
    grid->height = layout.Height();
    av_frame_get_buffer(grid, 0);
    SwsContext* scaler = nullptr;
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    auto drainEncoder = [&] {
        while (avcodec_receive_packet(encoder, packet) >= 0) av_packet_unref(packet);
    };
    // The first stream sets the number of pictures, and the same index is used in the others, so
    // they must hold at least as many packets.
    const size_t count = streams.front().packets.size();
    for (size_t k = 0; k < count; ++k) {
        // The encoder may still hold a reference to the last grid. In that case this moves to a
        // fresh copy, so drawing does not alter a picture waiting to be encoded, and the old
        // contents are kept.
        av_frame_make_writable(grid);
        for (int i = 0; i < kComposedChannels; ++i) {
            avcodec_send_packet(decoders[static_cast<size_t>(i)], streams[static_cast<size_t>(i)].packets[k].get());
            // Without a picture from this packet the cell keeps what the previous round drew.
            if (avcodec_receive_frame(decoders[static_cast<size_t>(i)], picture) < 0) continue;
            // Returns the same scaler while sizes and format stay the same, so channels of equal
            // shape share one. The result must be assigned back, as a change frees the old
            // context.
            scaler = sws_getCachedContext(scaler, picture->width, picture->height,
                                          static_cast<AVPixelFormat>(picture->format), layout.cellWidth,
                                          layout.cellHeight, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr,
                                          nullptr, nullptr);
            // Cells fill row by row. With two columns, channel 3 gets x = 1 * cellWidth and y = 1
            // * cellHeight.
            const int x = i % layout.columns * layout.cellWidth;
            const int y = i / layout.columns * layout.cellHeight;
            // Chroma planes have half the width and height in YUV 4:2:0, so their offsets are
            // halved: a cell at (352, 288) starts at (176, 144) there. This needs cell positions
            // that are even.
            uint8_t* cell[3] = {grid->data[0] + y * grid->linesize[0] + x,
                                grid->data[1] + y / 2 * grid->linesize[1] + x / 2,
                                grid->data[2] + y / 2 * grid->linesize[2] + x / 2};
            sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, cell, grid->linesize);
            av_frame_unref(picture);
        }
        grid->pts = static_cast<int64_t>(k);
        avcodec_send_frame(encoder, grid);
        drainEncoder();
    }
    // A null frame tells the encoder that the input has ended; the drain after it collects the
    // pictures still held back, so their encoding is timed too.
    avcodec_send_frame(encoder, nullptr);
    drainEncoder();
    const double seconds = std::chrono::duration<double>(ConvertClock::now() - start).count();
    av_packet_free(&packet);
    av_frame_free(&picture);
    av_frame_free(&grid);
    sws_freeContext(scaler);
    avcodec_free_context(&encoder);
    for (AVCodecContext* decoder : decoders) avcodec_free_context(&decoder);
    return seconds;
}

// The goal's baseline. Pictures that a decoder holds back with more than one
// thread are left out of the grid, as the loop stays one picture a packet.
void PlainComposeFourChannels(benchmark::State& state) {
    try {
        double seconds = 0;
        for (auto _ : state) {
            const double run = PlainComposeOnce();
            state.SetIterationTime(run);
            seconds += run;
        }
        // Four decoded pictures make one composed picture, so the packets of a single stream are
        // counted.
        g_plainComposeRate =
            static_cast<double>(ComposeStreams().front().packets.size()) * static_cast<double>(state.iterations()) /
            seconds;
        state.counters["pictures/s"] = g_plainComposeRate;
        state.SetLabel("decode, swscale, libx264 veryfast");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(PlainComposeFourChannels)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void EngineComposeFourChannels(benchmark::State& state) {
    try {
        const BenchGroup group = LoadOrWriteBenchGroup(PLAYBACK_BENCH_CACHE);
        int widths[16]{};
        int heights[16]{};
        int handle = 0;
        // Uses the same channel count and key-frame distance as the plain loop; changing either on
        // one side alone would make the ratio meaningless.
        if (AVPLAY_OpenConvert(&group.param, group.paths, group.channels, kComposedChannels, 1, -1, nullptr, 0,
                               widths, heights, kComposeGop, &handle) != 0)
            throw std::runtime_error("the channels do not open");
        const double seconds = TimeConversions(state, handle, group.durationMs, ScratchPath("engine_compose.mp4"));
        // frameCount is taken as the composed pictures of one conversion, the same unit as
        // g_plainComposeRate.
        const double rate = static_cast<double>(group.frameCount) * static_cast<double>(state.iterations()) / seconds;
        state.counters["pictures/s"] = rate;
        if (g_plainComposeRate > 0) state.counters["of plain loop"] = rate / g_plainComposeRate;
        state.SetLabel("goal: 0.85 of the plain loop");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
// Registered after PlainComposeFourChannels, whose rate must be known when this one computes its
// ratio.
BENCHMARK(EngineComposeFourChannels)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
