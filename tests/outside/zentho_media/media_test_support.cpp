/*
 * Makes the recordings, packets and folders the media tests work on, with a picture's number as
 * the common thread. Time stamps and position fixes are computed from the number, and the encoded
 * pictures come from one numbered list, so a test can work out what it should find. WriteRecording
 * puts pictures and information frames into a file in storage order, while PacketOf hands out the
 * same pictures one by one without a file.
 */
#include "tests/outside/zentho_media/media_test_support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "outside/zentho/host/module_host.h"
#include "platform/core/folders.h"
#include "tests/fixtures/media_streams/frame_number_pattern.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/tst_recordings/tst_recording_builder.h"
#include "tests/support/test_home.h"

namespace mediatest {

namespace {

// Usable numbers are 0 to 149. The lookups go through at(), which throws beyond that, so
// firstNumber + count may be 150 at most.
constexpr int kPicturesMade = 150;

const std::vector<mediastreams::EncodedPicture>& Pictures() {
    return mediastreams::NumberedH264Pictures(kPicturesMade);
}

}  // namespace

zentho::LoadedModule& Module(const char* stem) {
    // The host is static so that the modules it hands out by reference outlast the call.
    static zentho::ModuleHost host(core::ProgramFolder());
    zentho::LoadedModule* module = host.Find(stem);
    if (module == nullptr) throw std::runtime_error(std::string("no test module ") + stem);
    return *module;
}

uint64_t PtsOf(const RecordingOptions& options, int number) {
    // With the default options picture 12 is at 5000000 + 12 * 40000 = 5480000. A number below
    // firstNumber wraps in the unsigned product and wraps back in the sum, giving an earlier time.
    return options.firstPts + static_cast<uint64_t>(number - options.firstNumber) * kFrameUs;
}

ZIDERO_GPS_INFO FixOf(int number, bool valid) {
    ZIDERO_GPS_INFO fix{};
    // An invalid fix still carries its full position, so a reader that ignores this flag would
    // return plausible coordinates.
    fix.valid = valid ? 1 : 0;
    fix.heading = static_cast<uint16_t>(number * 100);
    fix.speed = static_cast<uint16_t>(5000 + number);
    fix.longitude = 113.25 + number * 1e-4;
    fix.latitude = 22.5 + number * 1e-4;
    return fix;
}

std::string WriteRecording(const std::string& name, const RecordingOptions& options) {
    // The module takes only names of its own pattern: one folder per recording.
    const std::string folder = testsupport::HomeRoot() + "/media/" + name + "/";
    // Either folder may exist from an earlier recording; mkdir then fails and leaves it as it is.
    mkdir((testsupport::HomeRoot() + "/media").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    TstRecordingSpec spec;
    spec.description.start = MakeSystemTime(2016, 3, 5, 9, 30, 0);
    // Microseconds to milliseconds: 75 pictures give 75 * 40000 / 1000 = 3000.
    spec.description.durationMs = static_cast<uint32_t>(options.count * kFrameUs / 1000);
    spec.description.key = options.key;
    for (int number = options.firstNumber; number < options.firstNumber + options.count; ++number) {
        const mediastreams::EncodedPicture& picture = Pictures().at(static_cast<size_t>(number));
        spec.frames.push_back({picture.keyFrame ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO,
                               PtsOf(options, number), picture.bytes});
        // The picture's number decides, not its place in the file: starting at 1 with infoEvery 5,
        // the first information frame follows picture 5.
        if (options.infoEvery > 0 && number % options.infoEvery == 0) {
            const ZIDERO_GPS_INFO fix = FixOf(number, number >= options.gpsValidFrom);
            spec.frames.push_back(InfoFrame(PtsOf(options, number), &fix, nullptr, nullptr));
            if (number == options.cutInfoAt) spec.frames.back().payload.resize(20);
        }
    }
    // The start time is fixed, so the file name is too, and a recording name used twice leads to
    // the same path.
    const std::string path = TstPath(folder, spec.description.start, 0);
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(WriteTstRecording(path, spec)) << path;
    return path;
}

zentho::AVPacketPtr PacketOf(int number) {
    const mediastreams::EncodedPicture& picture = Pictures().at(static_cast<size_t>(number));
    zentho::AVPacketPtr packet = zentho::NewPacket();
    // This sets the packet's other fields to their defaults, so pts and flags have to be filled in
    // afterwards. The packet gets its own buffer and the shared picture list stays untouched.
    av_new_packet(packet.get(), static_cast<int>(picture.bytes.size()));
    std::memcpy(packet->data, picture.bytes.data(), picture.bytes.size());
    packet->pts = number;
    if (picture.keyFrame) packet->flags |= AV_PKT_FLAG_KEY;
    return packet;
}

int NumberOf(const AVFrame& picture) {
    return mediastreams::ReadFrameNumber(picture.data[0], picture.linesize[0], picture.width, picture.height);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that can't be opened gives an empty list, just like an empty one.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    // readdir promises no order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string FreshFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name;
    // Removed first, so that files of an earlier run can't be taken for results of this one.
    testsupport::RemoveTree(folder);
    mkdir(folder.c_str(), 0700);
    return folder + "/";
}

}  // namespace mediatest
