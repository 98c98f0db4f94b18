/*
 * Writes disk sets for the tests and collects what the module returns for them. BuildDiskSet()
 * fills four disks with NumberedFile() data, and Expected() turns such data into the frames a
 * reader must deliver. Searches and reads go through the one module kept by Module(). Search
 * callbacks append copies to a vector passed as the user pointer, and OpenedFile ties a file
 * handle to a scope. Groups() names no folder, so a folder check has to come before it.
 */
#include "tests/plugins/disk/disk_test_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "media_source/recorder_info_block.h"
#include "tests/fixtures/disk_recordings/recorder_disk_set.h"
#include "tests/support/test_home.h"

namespace disktest {

// Loaded on first use and then kept; C++ makes this initialisation safe even when threads call it
// together. Without the module there is nothing to return a reference to, so a failed load ends
// the process.
ZideroModule& Module() {
    static std::unique_ptr<ZideroModule> module = ZideroModule::Load("avsrc_disk");
    if (!module) {
        ADD_FAILURE() << "avsrc_disk.so did not load";
        abort();
    }
    return *module;
}

// The old tree is removed first, so files left by an earlier run cannot turn up in a search. mkdir
// makes one level only, so the test home must already exist.
std::string FreshFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name + "/";
    testsupport::RemoveTree(folder);
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    return folder;
}

// sensorX changes with the second, 100 then 101 and so on, which lets a comparison tell the
// records apart.
ExtInfoBlocks SampleInfo(int second) {
    ExtInfoBlocks info;
    info.flags = 2;
    info.hasSensor = true;
    info.sensor.sensorX = static_cast<int16_t>(100 + second);
    return info;
}

// Sound and information are offset from the pictures so that times do not collide: in second 1,
// picture 25 is at 1.000 s, its sound at 1.010 s, the record at 1.020 s and picture 26 at 1.040 s.
testsupport::DataFileBuilder NumberedFile(uint32_t start, int seconds, int first) {
    testsupport::DataFileBuilder data;
    data.audioFormatTag = 69;
    data.audioBitRate = 32000;
    data.thirdBlock = true;
    const uint64_t startUs = uint64_t{start} * 1'000'000;
    const int pictures = seconds * kPicturesPerSecond;
    data.NumberedVideo(startUs, first, pictures);
    for (int i = 0; i < pictures; ++i)
        data.Audio(startUs + uint64_t(i) * 40'000 + 10'000, std::vector<uint8_t>(84, static_cast<uint8_t>(i)));
    for (int s = 0; s < seconds; ++s) data.Information(startUs + uint64_t(s) * 1'000'000 + 20'000, SampleInfo(s));
    // The three kinds were appended one after another; sorting by time interleaves them as a
    // recorder's file would have them.
    std::stable_sort(data.chunks.begin(), data.chunks.end(),
                     [](const auto& a, const auto& b) { return a.timeUs < b.timeUs; });
    return data;
}

std::string BuildDiskSet(const std::string& name, const std::vector<SetFile>& files) {
    const std::string root = FreshFolder(name);
    testsupport::RecorderDiskBuilder disks[4];
    for (auto& disk : disks) disk.channels = 16;
    for (const SetFile& file : files) {
        auto& entry = disks[file.disk].File(file.channel, file.start, file.end);
        entry.events = file.events;
        // The entry stays in the disk's index with its times and events, but gets no data.
        if (!file.withData) continue;
        // The subtraction is done in 64 bits because an end before the start would wrap in 32; -5
        // s then becomes 1 s.
        entry.data = NumberedFile(file.start, static_cast<int>(std::max<int64_t>(1, int64_t{file.end} - file.start)),
                                  file.firstPicture);
        if (file.change) file.change(*entry.data);
    }
    testsupport::RecorderDiskSet set(root);
    for (unsigned d = 0; d < 4; ++d) set.AddTarvikDisk(d, disks[d]);
    return root;
}

std::vector<ZIDERO_FILE_GROUP> Groups() {
    std::vector<ZIDERO_FILE_GROUP> groups;
    Module().ZIDERO_SearchFile(
        "", &groups, [](const ZIDERO_FILE_GROUP* group, void* user) {
            static_cast<std::vector<ZIDERO_FILE_GROUP>*>(user)->push_back(*group);
        });
    return groups;
}

std::vector<ZIDERO_EVENT_INFO> Events(const std::string& folder) {
    std::vector<ZIDERO_EVENT_INFO> events;
    Module().ZIDERO_SearchEvent(folder.c_str(), &events, [](const ZIDERO_EVENT_INFO* event, void* user) {
        static_cast<std::vector<ZIDERO_EVENT_INFO>*>(user)->push_back(*event);
    });
    return events;
}

std::vector<ZIDERO_DAY_INFO> Days(const std::string& folder) {
    std::vector<ZIDERO_DAY_INFO> days;
    Module().ZIDERO_SearchDay(folder.c_str(), &days, [](const ZIDERO_DAY_INFO* day, void* user) {
        static_cast<std::vector<ZIDERO_DAY_INFO>*>(user)->push_back(*day);
    });
    return days;
}

FrameCopy Copy(const ZIDERO_FRAME& frame) {
    return {frame.pts, frame.type, std::vector<uint8_t>(frame.data, frame.data + frame.size)};
}

OpenedFile::OpenedFile(const std::string& path, int channel) {
    void* handle = nullptr;
    result = Module().ZIDERO_FEOpenFile(path.c_str(), channel, nullptr, 0, 0, &handle);
    // The handle is kept only on success, so the destructor closes nothing after a failed open.
    if (result == 0) handle_ = handle;
}

OpenedFile::~OpenedFile() {
    if (handle_ != nullptr) Module().ZIDERO_FECloseFile(handle_);
}

std::vector<FrameCopy> OpenedFile::ReadAll() {
    std::vector<FrameCopy> frames;
    ZIDERO_FRAME frame{};
    // The cap ends the loop if a reader does not report its end.
    while (frames.size() < 100000 && Module().ZIDERO_FEReadFrame(handle_, &frame, nullptr) == 0)
        frames.push_back(Copy(frame));
    return frames;
}

// An information record takes the time of the media frame before it, not its own: the one at 20 ms
// gets the 10 ms of the sound frame. With no media frame before it, the time is 0.
std::vector<FrameCopy> Expected(const testsupport::DataFileBuilder& file) {
    std::vector<FrameCopy> frames;
    uint64_t last = 0;
    for (const auto& chunk : file.chunks) {
        FrameCopy frame{chunk.timeUs, 0, chunk.payload};
        switch (chunk.fourcc) {
            case testsupport::kDataFourccKey: frame.type = ZIDERO_FRAME_KEY_VIDEO; break;
            case testsupport::kDataFourccVideo: frame.type = ZIDERO_FRAME_VIDEO; break;
            case testsupport::kDataFourccAudio: frame.type = ZIDERO_FRAME_AUDIO; break;
            default: {
                frame.type = ZIDERO_FRAME_INFO;
                frame.pts = last;
                ZIDERO_EXT_INFO info{};
                const uint32_t size =
                    ParseRecorderInfoBlock(chunk.payload.data(), chunk.payload.size(), RecorderUnits::AsStored, info);
                const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
                // Only the length reported by the parser is compared, not the whole struct.
                frame.bytes.assign(bytes, bytes + size);
            }
        }
        if (frame.type != ZIDERO_FRAME_INFO) last = chunk.timeUs;
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace disktest
