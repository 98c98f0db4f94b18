/*
 * Loads the reader module once, builds recordings for it and reads them back through its exports.
 * Recording puts pictures, audio and SampleInfo records into a builder, which the caller writes to
 * a path, usually below a folder from FreshFolder. OpenedFile opens that path with entries from
 * KeyList, owns the handle and copies each frame before the next read. The module and the audio
 * frames are function statics, shared by the tests of a process until it ends.
 */
#include "tests/plugins/multi/multi_test_support.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "tests/fixtures/media_streams/g726_audio.h"
#include "tests/support/test_home.h"

namespace multitest {

ZideroModule& Module() {
    static std::unique_ptr<ZideroModule> module = ZideroModule::Load("avsrc_multi");
    if (!module) {
        ADD_FAILURE() << "avsrc_multi.so did not load";
        // There is no module to return a reference to, so the whole process stops once the failure
        // is recorded.
        abort();
    }
    return *module;
}

std::string FreshFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name + "/";
    // mkdir fails on an existing folder, so what an earlier run or test left must go first. Only
    // one level is made, so the test home itself must already exist.
    testsupport::RemoveTree(folder);
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    return folder;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
}

// A missing file and an empty one both give 0.
uint64_t FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

const std::vector<mediastreams::EncodedPicture>& Pictures(int count) {
    mediastreams::H264Options options;
    options.gop = kGop;
    return mediastreams::NumberedH264Pictures(count, options);
}

// Hands out the whole pool whatever the count. Recording takes two frames per picture, so 3000
// frames cover 1500 pictures.
const std::vector<std::vector<uint8_t>>& AudioFrames(int count) {
    // One pool, so references handed out earlier stay valid.
    constexpr int kPoolFrames = 3000;
    static const std::vector<std::vector<uint8_t>> frames = mediastreams::G726AudioFrames(kPoolFrames);
    EXPECT_LE(count, kPoolFrames);
    return frames;
}

ExtInfoBlocks SampleInfo(int second) {
    ExtInfoBlocks blocks;
    blocks.hasGps = blocks.hasSensor = blocks.hasExtra = true;
    blocks.gps.valid = 1;
    blocks.gps.speedUnit = 0;
    // The varying fields tell one record from another: second 3 gives heading 9003, speed 4030 and
    // latitude 22.5003.
    blocks.gps.heading = static_cast<uint16_t>(9000 + second);
    blocks.gps.speed = static_cast<uint16_t>(4000 + 10 * second);
    blocks.gps.latitude = 22.5 + second * 0.0001;
    blocks.gps.longitude = 113.9 + second * 0.0002;
    blocks.gps.auxValue = static_cast<uint16_t>(7 + second);
    blocks.sensor.sensorX = static_cast<uint16_t>(100 + second);
    blocks.sensor.sensorY = 200;
    blocks.sensor.sensorZ = 300;
    blocks.sensor.sensorScale = 1000;
    blocks.extra.statusBytes[0] = static_cast<uint8_t>(second);
    blocks.extra.statusBytes[1] = 0x5A;
    blocks.extra.inputBits = 0x81;
    blocks.extra.valueA = static_cast<uint16_t>(500 + second);
    blocks.extra.speed = 4000;
    return blocks;
}

multifixture::RecorderAsfBuilder Recording(int pictures, const multifixture::RecorderHeaderSpec& header) {
    multifixture::RecorderAsfBuilder builder;
    builder.Header(header);
    const auto& encoded = Pictures(pictures);
    const auto& audio = AudioFrames(2 * pictures);
    for (int i = 0; i < pictures; ++i) {
        const int64_t time = int64_t{40} * i;
        builder.Video(time, encoded[i].bytes, encoded[i].keyFrame);
        builder.Audio(time, audio[2 * i]).Audio(time + 20, audio[2 * i + 1]);
        // Picture 25 lies at 1000 ms and carries the record for second 1. The record is added
        // after the picture and its two audio frames, at 0 and 20 ms from the picture's time.
        if (i % 25 == 0) builder.Info(time, SampleInfo(i / 25));
    }
    return builder;
}

FrameCopy Copy(const ZIDERO_FRAME& frame) {
    FrameCopy copy;
    copy.pts = frame.pts;
    copy.type = frame.type;
    copy.audioDetail = frame.audioDetail;
    copy.audioVariant = frame.audioVariant;
    // A frame without data leaves the bytes empty, whatever size it states.
    if (frame.data != nullptr) copy.bytes.assign(frame.data, frame.data + frame.size);
    return copy;
}

OpenedFile::OpenedFile(const std::string& path, const std::vector<std::string>& keys, int checkKey) {
    const std::vector<ZIDERO_KEY> list = KeyList(keys);
    // The result is kept rather than asserted, since many tests expect the open to fail. An empty
    // list is passed as a null pointer with count 0.
    result_ = Module().ZIDERO_FEOpenFile(path.c_str(), 0, list.empty() ? nullptr : list.data(),
                                         static_cast<int>(list.size()), checkKey, &handle_);
}

OpenedFile::~OpenedFile() {
    // The handle starts as null, so an open that yields none is not followed by a close.
    if (handle_ != nullptr) Module().ZIDERO_FECloseFile(handle_);
}

std::vector<FrameCopy> OpenedFile::ReadAll() {
    std::vector<FrameCopy> frames;
    ZIDERO_FRAME frame{};
    while (Module().ZIDERO_FEReadFrame(handle_, &frame, nullptr) == 0) frames.push_back(Copy(frame));
    return frames;
}

ZIDERO_FILE_INFO OpenedFile::Info() {
    ZIDERO_FILE_INFO info{};
    EXPECT_EQ(Module().ZIDERO_FEGetFileInfo(handle_, &info), 0);
    return info;
}

std::vector<ZIDERO_KEY> KeyList(const std::vector<std::string>& keys) {
    std::vector<ZIDERO_KEY> list(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        memset(list[i], 0, sizeof list[i]);
        // Copies at most one byte less than the entry holds, so the zero fill always leaves a
        // terminator and longer texts are cut. An empty text stays in the list as an entry of
        // zeros.
        memcpy(list[i], keys[i].data(), std::min(keys[i].size(), sizeof list[i] - 1));
    }
    return list;
}

// Only standard output is collected. The status is what pclose returns, a wait status in which
// exit code 1 reads as 256 on Linux, or -1 when the pipe could not be opened.
std::string RunCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return output;
    }
    std::array<char, 4096> buffer;
    size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), got);
    *status = pclose(pipe);
    return output;
}

}  // namespace multitest
