// The sound of conversions of recordings read through avsrc_multi: G.711 and
// G.726 (in the recorders' blocks, or bare as other encoders write it) into
// the recorders' AVI and into MP4, the demo day's AVI as long in sound as in
// picture, and a late or damaged sound time that never stretches an output
// past its range.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "outside/zentho/read/channel_reader.h"
#include "platform/core/folders.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"
#include "tests/fixtures/media_streams/g726_audio.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/media_streams/tone_audio.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"
#include "tests/support/tool_run.h"

namespace playbacktest {
namespace {

constexpr int kSourcePictures = 100;  // 4 s at 25 a second
constexpr int kSourceMs = kSourcePictures * 40;
constexpr int kToneHz = 440;
constexpr char kAviSourceName[] = "H20160305-101500P1N110.avi";
// The name the memory test's child process finds its recording by.
constexpr char kMutatedSourceVariable[] = "CORVANE_TEST_MUTATED_SOURCE";
// How long the child may take: a hang guard, far above a conversion's time.
constexpr int kChildLimitMs = 120 * 1000;

enum class Packing { Bare, Blocks };

// A sound as a recorder AVI carries it: its format (tag, kbit/s, bits) and
// its frames, one or two after each picture.
struct AviSound {
    uint32_t tag = 0;
    uint32_t kbitPerSecond = 0;
    uint32_t bits = 8;
    std::vector<std::vector<uint8_t>> frames;
    size_t framesPerPicture = 1;

    size_t Bytes() const {
        size_t total = 0;
        for (const auto& frame : frames) total += frame.size();
        return total;
    }
};

// `stream` cut into one frame a picture, the last taking the rest.
std::vector<std::vector<uint8_t>> FrameEachPicture(const std::vector<uint8_t>& stream) {
    std::vector<std::vector<uint8_t>> frames;
    const size_t step = stream.size() / kSourcePictures;
    for (int i = 0; i < kSourcePictures; ++i) {
        const auto from = stream.begin() + static_cast<std::ptrdiff_t>(step * static_cast<size_t>(i));
        frames.emplace_back(from, i + 1 == kSourcePictures ? stream.end() : from + static_cast<std::ptrdiff_t>(step));
    }
    return frames;
}

AviSound G711Sound(const char* encoder, uint32_t tag) {
    AviSound sound;
    sound.tag = tag;
    sound.kbitPerSecond = 64;
    sound.frames = FrameEachPicture(mediastreams::EncodedTone(encoder, kSourceMs * 8, kToneHz));
    return sound;
}

AviSound G726Sound(int bitRate, Packing packing) {
    AviSound sound;
    sound.tag = 69;
    sound.kbitPerSecond = static_cast<uint32_t>(bitRate / 1000);
    sound.bits = 16;
    if (packing == Packing::Bare) {
        std::vector<uint8_t> stream = mediastreams::EncodedTone("g726", kSourceMs * 8, kToneHz, bitRate);
        stream.resize(static_cast<size_t>(kSourceMs / 1000 * bitRate / 8));  // as long as the pictures
        sound.frames = FrameEachPicture(stream);
    } else {
        const int blockMs = mediastreams::G726BlockMs(bitRate);
        sound.framesPerPicture = static_cast<size_t>(40 / blockMs);
        sound.frames = mediastreams::G726AudioBlocks(kSourceMs / blockMs, kToneHz, bitRate);
    }
    return sound;
}

// A recorder AVI of numbered pictures (a key frame every second) and `sound`.
std::string WriteAviSource(const std::string& folder, const AviSound& sound) {
    core::MakeFolders(folder, 0700);
    avifixture::RecorderAviBuilder builder;
    builder.Head({}).Audio(sound.tag, sound.kbitPerSecond, sound.bits);
    mediastreams::H264Options options;
    const auto& pictures = mediastreams::NumberedH264Pictures(kSourcePictures, options);
    for (size_t i = 0; i < static_cast<size_t>(kSourcePictures); ++i) {
        builder.VideoFrame(avifixture::kStartUs + 40000ull * i, pictures[i].bytes, pictures[i].keyFrame);
        for (size_t k = 0; k < sound.framesPerPicture; ++k) builder.AudioFrame(sound.frames[i * sound.framesPerPicture + k]);
    }
    std::string error;
    EXPECT_TRUE(builder.Write(folder + kAviSourceName, &error)) << error;
    return folder + kAviSourceName;
}

// What the engine's own reader gives back of a file's sound.
struct ReadSound {
    zentho::AudioFormat format;
    std::string bytes;  // every sound frame, in order
};

ReadSound ReadSoundThroughEngine(const std::string& path) {
    ReadSound read;
    ReadRecorderFile(path, [&](const zentho::ChannelReader& reader, const zentho::MediaFrame& frame) {
        read.format = reader.Audio();
        if (frame.kind == zentho::MediaFrame::Kind::Audio)
            read.bytes.append(frame.packet->data, frame.packet->data + frame.packet->size);
    });
    return read;
}

// The first sound stream's entries as ffprobe prints them ("key=value\n"...).
std::string ProbeSound(const std::string& path, const char* entries) {
    const testsupport::ToolOutput probe = testsupport::RunTool(
        {"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", entries, "-of", "default=nw=1", path});
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    return probe.out;
}

// The file's sound decoded by ffmpeg to 16-bit samples at 8 kHz, or the
// samples of a raw stream when `rawFormat` names its kind ("mulaw").
std::vector<int16_t> DecodedSamples(const std::string& path, const char* rawFormat = nullptr) {
    std::vector<std::string> argv = {"ffmpeg", "-v", "error"};
    if (rawFormat) argv.insert(argv.end(), {"-f", rawFormat, "-ar", "8000", "-ac", "1"});
    argv.insert(argv.end(), {"-i", path, "-map", "0:a:0", "-f", "s16le", "-ac", "1", "-ar", "8000", "-"});
    const testsupport::ToolOutput pcm = testsupport::RunTool(argv);
    EXPECT_EQ(pcm.exitCode, 0) << pcm.err;
    std::vector<int16_t> samples(pcm.out.size() / 2);
    std::memcpy(samples.data(), pcm.out.data(), samples.size() * 2);
    return samples;
}

// How long ffprobe makes a track: its stream's duration, else (the
// recorders' AVI without an index) where its last packet ends.
double TrackSeconds(const std::string& path, const char* stream) {
    const testsupport::ToolOutput duration = testsupport::RunTool(
        {"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream=duration", "-of", "csv=p=0", path});
    EXPECT_EQ(duration.exitCode, 0) << duration.err;
    if (duration.out.rfind("N/A", 0) != 0) return std::atof(duration.out.c_str());
    const testsupport::ToolOutput packets =
        testsupport::RunTool({"ffprobe", "-v", "quiet", "-select_streams", stream, "-show_entries",
                              "packet=pts_time,duration_time", "-of", "csv=p=0", path});
    double end = -1;
    std::istringstream lines(packets.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t comma = line.find(',');
        if (comma != std::string::npos && line.compare(0, 3, "N/A") != 0)
            end = std::max(end, std::atof(line.c_str()) + std::atof(line.c_str() + comma + 1));
    }
    return end;
}

class SoundConvertTest : public ConvertTest {
protected:
    void SetUp() override {
        if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_multi.so"))
            GTEST_SKIP() << "avsrc_multi.so is not built";
        ConvertTest::SetUp();
    }

    // Converts the whole of `source` (or [0, endMs]) into `output`; the end
    // call.
    std::pair<int, int> ConvertWhole(const std::string& source, const std::string& output, int endMs = kSourceMs) {
        int handle = kUnset;
        if (OpenConvert(RecorderGroup({source}), &handle) != 0) return {kUnset, kUnset};
        const std::vector<std::pair<int, int>> calls = ConvertAndWait(handle, 0, endMs, output);
        return calls.empty() ? std::make_pair(kUnset, kUnset) : calls.back();
    }

    static std::string Folder(const std::string& name) { return testsupport::HomeRoot() + "/" + name + "/"; }
};

// Into the recorders' AVI, under a plain name and a name of the flavour that
// writes an index, G.711 keeps its own tag, 8 kHz and 8 bits: standard tools
// decode it to the source's samples and the module reads it back as G.711.
TEST_F(SoundConvertTest, G711IntoAviKeepsItsOwnTagAndDecodesToTheSourcesSamples) {
    const struct {
        const char* encoder;
        uint32_t tag;
        const char* codec;
        zentho::AudioCoding coding;
    } sounds[] = {{"pcm_mulaw", 7, "pcm_mulaw", zentho::AudioCoding::MuLaw},
                  {"pcm_alaw", 6, "pcm_alaw", zentho::AudioCoding::ALaw}};
    for (const auto& sound : sounds) {
        const AviSound source = G711Sound(sound.encoder, sound.tag);
        const std::string folder = Folder(std::string("g711_") + sound.codec);
        const std::string input = WriteAviSource(folder, source);
        const std::string raw = folder + "source.raw";
        std::string sourceBytes;
        for (const auto& frame : source.frames) sourceBytes.append(frame.begin(), frame.end());
        testsupport::WriteFile(raw, sourceBytes);
        const std::vector<int16_t> sourceSamples = DecodedSamples(raw, sound.codec + 4);  // "mulaw", "alaw"
        for (const char* name : {"g711.avi", "I20160305-101500P1N110.avi"}) {
            SCOPED_TRACE(std::string(sound.codec) + " into " + name);
            const std::string output = OutputFolder() + name;
            ASSERT_EQ(ConvertWhole(input, output), std::make_pair(1, 0));
            EXPECT_EQ(ProbeSound(output, "stream=codec_name,sample_rate,channels,bits_per_sample"),
                      "codec_name=" + std::string(sound.codec) + "\nsample_rate=8000\nchannels=1\nbits_per_sample=8\n");
            EXPECT_EQ(DecodedSamples(output), sourceSamples);
            const ReadSound back = ReadSoundThroughEngine(output);
            EXPECT_EQ(back.format.coding, sound.coding);
            EXPECT_EQ(back.bytes, sourceBytes);
        }
    }
}

// G.726 at every rate the engine reads, in blocks or bare, is copied whole
// into the recorders' AVI (bytes out as bytes in, by the module's reader) and
// into MP4 as AAC that decodes to the source's tone over its length.
TEST_F(SoundConvertTest, G726AtEveryRateIsCopiedWholeIntoAviAndDecodesInMp4) {
    for (const int bitRate : {16000, 24000, 32000, 40000}) {
        for (const Packing packing : {Packing::Bare, Packing::Blocks}) {
            const std::string what = std::to_string(bitRate / 1000) + (packing == Packing::Bare ? "_bare" : "_blocks");
            SCOPED_TRACE(what);
            const AviSound source = G726Sound(bitRate, packing);
            const std::string input = WriteAviSource(Folder("g726_" + what), source);

            const std::string avi = OutputFolder() + "g726_" + what + ".avi";
            ASSERT_EQ(ConvertWhole(input, avi), std::make_pair(1, 0));
            const ReadSound back = ReadSoundThroughEngine(avi);
            EXPECT_EQ(back.format.coding, zentho::AudioCoding::G726);
            EXPECT_EQ(back.bytes.size(), source.Bytes());
            std::cout << "G.726 " << what << " to AVI: " << source.Bytes() << " bytes in, " << back.bytes.size()
                      << " out\n";
            if (packing == Packing::Bare)
                EXPECT_EQ(ProbeSound(avi, "stream=codec_name,sample_rate"), "codec_name=adpcm_g726\nsample_rate=8000\n");

            const std::string mp4 = OutputFolder() + "g726_" + what + ".mp4";
            ASSERT_EQ(ConvertWhole(input, mp4), std::make_pair(1, 0));
            EXPECT_EQ(ProbeSound(mp4, "stream=codec_name,sample_rate"), "codec_name=aac\nsample_rate=8000\n");
            const std::vector<int16_t> samples = DecodedSamples(mp4);
            EXPECT_NEAR(static_cast<double>(samples.size()) / 8000, kSourceMs / 1000.0, 0.1);
            const double video = TrackSeconds(mp4, "v:0");
            const double audio = TrackSeconds(mp4, "a:0");
            std::cout << "G.726 " << what << " to MP4: video " << video << " s, audio " << audio << " s\n";
            EXPECT_NEAR(audio, video, 0.040);
            ASSERT_GT(samples.size(), 24000u);
            EXPECT_NEAR(mediastreams::ReadTone(samples.data() + 8000, 16000).frequencyHz, kToneHz, kToneHz * 0.02);
        }
    }
}

// Bare G.726 whose rate nothing tells cannot be decoded: the MP4 conversion
// ends with failure and leaves no file rather than a silent one.
TEST_F(SoundConvertTest, G726OfNoKnownRateFailsAnMp4RatherThanDroppingTheSound) {
    AviSound source = G726Sound(32000, Packing::Bare);
    source.kbitPerSecond = 0;
    const std::string input = WriteAviSource(Folder("g726_unknown"), source);
    const std::string output = OutputFolder() + "g726_unknown.mp4";
    EXPECT_EQ(ConvertWhole(input, output), std::make_pair(1, 1));
    EXPECT_FALSE(Exists(output));
}

// The recorders' .264 reader takes every sound for G.726 at 40 kbit/s: G.711
// is refused at the start and G.726 at another rate ends the conversion with
// failure, each leaving no file, rather than a file that plays noise.
TEST_F(SoundConvertTest, SoundTheStreamFileCannotCarryFailsItsConversion) {
    const std::string g711 = WriteAviSource(Folder("stream_g711"), G711Sound("pcm_alaw", 6));
    const std::string output = OutputFolder() + "H20160305-101500P1N110.264";
    int handle = kUnset;
    ASSERT_EQ(OpenConvert(RecorderGroup({g711}), &handle), 0);
    EXPECT_EQ(AVPLAY_StartConvert(handle, 0, kSourceMs, output.c_str(), 0, 0), 1);
    EXPECT_FALSE(Exists(output));

    const std::string g726 = WriteAviSource(Folder("stream_g726"), G726Sound(16000, Packing::Blocks));
    EXPECT_EQ(ConvertWhole(g726, output), std::make_pair(1, 1));
    EXPECT_FALSE(Exists(output));
    EXPECT_EQ(ConvertWhole(WriteAviSource(Folder("stream_g726_40"), G726Sound(40000, Packing::Blocks)), output),
              std::make_pair(1, 0));
}

// The demo day's first slot, one channel, into the recorders' AVI: the sound
// track is as long as the picture track within one picture.
TEST_F(SoundConvertTest, TheDemoDaysAviIsAsLongInSoundAsInPicture) {
    const std::string folder = Folder("demo_day");
    const std::string command = std::string(CORVANE_BIN_DIR) + "/make_demo_recordings '" + folder +
                                "' --channels 1 --slots 1 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string source = folder + "2016-03-05/H20160305-100000P1N110.264";
    const std::string output = OutputFolder() + "demo_channel1.avi";
    ASSERT_EQ(ConvertWhole(source, output, 60000), std::make_pair(1, 0));
    const double video = TrackSeconds(output, "v:0");
    const double audio = TrackSeconds(output, "a:0");
    std::cout << "demo day AVI: video " << video << " s, audio " << audio << " s\n";
    EXPECT_GT(video, 55);
    EXPECT_NEAR(audio, video, 0.040);
}

// One sound frame stamped an hour late in a 2 s recording: the MP4 of its
// range is 2 s long, sound included, and the frame is left out; so is the
// MP4 of two such recordings combined 4 s long.
TEST_F(SoundConvertTest, ALateSoundTimeLeavesTheMp4AsLongAsItsRange) {
    const std::string folder = Folder("late_sound");
    core::MakeFolders(folder, 0700);
    multifixture::RecorderHeaderSpec spec;
    spec.start = testsupport::MakeSystemTime(2016, 3, 5, 10, 15, 0);
    multifixture::RecorderAsfBuilder builder;
    builder.Header(spec);
    constexpr int kPictures = 50;
    const auto& pictures = mediastreams::NumberedH264Pictures(kPictures, {});
    const auto sound = mediastreams::G726AudioFrames(2 * kPictures);
    for (int i = 0; i < kPictures; ++i) {
        const int64_t timeMs = int64_t{i} * 40;
        builder.Video(timeMs, pictures[static_cast<size_t>(i)].bytes, pictures[static_cast<size_t>(i)].keyFrame);
        const int64_t late = i == kPictures / 2 ? 3600 * 1000 : 0;
        builder.Audio(timeMs + late, sound[2 * static_cast<size_t>(i)]);
        builder.Audio(timeMs + mediastreams::kAudioFrameMs, sound[2 * static_cast<size_t>(i) + 1]);
    }
    const std::string source = folder + "H20160305-101500P1N110.264";
    std::string error;
    ASSERT_TRUE(builder.Write(source, &error)) << error;

    const std::string output = OutputFolder() + "late_sound.mp4";
    ASSERT_EQ(ConvertWhole(source, output, 2000), std::make_pair(1, 0));
    const double video = TrackSeconds(output, "v:0");
    const double audio = TrackSeconds(output, "a:0");
    std::cout << "late sound MP4: video " << video << " s, audio " << audio << " s\n";
    EXPECT_NEAR(video, 2.0, 0.1);
    EXPECT_NEAR(audio, 2.0, 0.1);

    const std::string combined = OutputFolder() + "late_sound_combined.mp4";
    ASSERT_EQ(CombineRecorderFiles({source, source}, combined), std::make_pair(1, 0));
    EXPECT_NEAR(TrackSeconds(combined, "v:0"), 4.0, 0.1);
    EXPECT_NEAR(TrackSeconds(combined, "a:0"), 4.0, 0.1);
}

// A demo recording with 0.5 % of its bytes changed (a fixed seed) converts
// to MP4 in a child process that stays under 500 MB and ends, whatever it
// reports.
TEST_F(SoundConvertTest, AMutatedRecordingConvertsWithinItsMemoryBound) {
    // The child: converts the recording it is given to MP4; the conversion
    // may end either way, but it ends, and a finished file keeps to its range.
    if (const char* given = std::getenv(kMutatedSourceVariable)) {
        int handle = kUnset;
        if (OpenConvert(RecorderGroup({given}), &handle) != 0) return;  // refused cleanly
        const std::string output = OutputFolder() + "mutated.mp4";
        const std::vector<std::pair<int, int>> calls = ConvertAndWait(handle, 0, 60000, output);
        if (!calls.empty() && calls.back() == std::make_pair(1, 0))
            EXPECT_LE(std::max(TrackSeconds(output, "v:0"), TrackSeconds(output, "a:0")), 61.0);
        return;
    }
    const std::string folder = Folder("mutated");
    const std::string command = std::string(CORVANE_BIN_DIR) + "/make_demo_recordings '" + folder +
                                "' --channels 1 --slots 1 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string source = folder + "2016-03-05/H20160305-100000P1N110.264";
    std::string bytes = testsupport::ReadFile(source);
    ASSERT_GT(bytes.size(), 100000u);
    std::mt19937 random(1);  // a seed whose damage made the old conversion pad without end
    std::uniform_int_distribution<size_t> where(0, bytes.size() - 1);
    for (size_t i = 0; i < bytes.size() / 200; ++i) bytes[where(random)] = static_cast<char>(random());
    testsupport::WriteFile(source, bytes);

    char self[4096]{};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string filter = "--gtest_filter=SoundConvertTest.AMutatedRecordingConvertsWithinItsMemoryBound";
    std::vector<std::string> args = {self, filter};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    setenv(kMutatedSourceVariable, source.c_str(), 1);
    // The bound is the conversion's; under AddressSanitizer freed blocks wait
    // in a quarantine of 256 MB by default, which a long conversion fills.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string savedOptions = sanitizerOptions ? sanitizerOptions : "";
    setenv("ASAN_OPTIONS", (savedOptions + (savedOptions.empty() ? "" : ":") + "quarantine_size_mb=16").c_str(), 1);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, nullptr, nullptr, argv.data(), environ);
    unsetenv(kMutatedSourceVariable);
    if (sanitizerOptions)
        setenv("ASAN_OPTIONS", savedOptions.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    ASSERT_EQ(spawned, 0);
    // A child that never ends is ended, and fails the test.
    int status = 0;
    struct rusage usage {};
    pid_t ended = 0;
    for (int waited = 0; ended == 0 && waited < kChildLimitMs; waited += 100) {
        ended = wait4(child, &status, WNOHANG, &usage);
        if (ended == 0) usleep(100 * 1000);
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        ended = wait4(child, &status, 0, &usage);
        ADD_FAILURE() << "the conversion did not end";
    }
    ASSERT_EQ(ended, child);
    std::cout << "mutated recording: child exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
              << ", peak RSS " << usage.ru_maxrss / 1024 << " MB\n";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(usage.ru_maxrss, 500 * 1024) << "kB";
}

}  // namespace
}  // namespace playbacktest
