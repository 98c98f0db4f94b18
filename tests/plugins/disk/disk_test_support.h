// Shared pieces of avsrc_disk's tests: the module loaded once by absolute
// path, four-disk sets in Tarvik folders whose files hold numbered H.264 with
// sound and information records, and reads through the exports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media_source/ext_info.h"
#include "tests/fixtures/disk_recordings/recorder_disk_builder.h"
#include "tests/media_source/zidero_module_api.h"

namespace disktest {

// 2015-03-04 10:00:00 UTC.
inline constexpr uint32_t kTen = 1425463200;
inline constexpr int kPicturesPerSecond = 25;

ZideroModule& Module();

// A fresh folder below the test home, with a trailing '/'.
std::string FreshFolder(const std::string& name);

// The information record of second `second` of a file: GPS with a negative
// speed-unit byte and an extra block.
ExtInfoBlocks SampleInfo(int second);

// A data file of `seconds` seconds from `start`: pictures first.. at 25 per
// second, key frames every 10, an audio frame 10 ms after each picture and
// an information record each second.
testsupport::DataFileBuilder NumberedFile(uint32_t start, int seconds, int first);

// One file of a disk set: its disk, channel, start, length and data.
struct SetFile {
    unsigned disk = 0;
    uint32_t channel = 0;
    uint32_t start = kTen;
    uint32_t end = kTen + 2;
    int firstPicture = 0;
    bool withData = true;
    std::vector<testsupport::DiskEventRecord> events{};
    std::function<void(testsupport::DataFileBuilder&)> change{};
};
// A set of four disks (empty ones where no file lies) under a fresh folder;
// its root with a trailing '/'.
std::string BuildDiskSet(const std::string& name, const std::vector<SetFile>& files);

// Everything a module search hands out.
std::vector<ZIDERO_FILE_GROUP> Groups();
std::vector<ZIDERO_EVENT_INFO> Events(const std::string& folder);
std::vector<ZIDERO_DAY_INFO> Days(const std::string& folder);

// A frame as the module handed it out, copied.
struct FrameCopy {
    uint64_t pts = 0;
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const FrameCopy&) const = default;
};
FrameCopy Copy(const ZIDERO_FRAME& frame);

// A virtual file opened through ZIDERO_FEOpenFile, closed when it goes.
class OpenedFile {
public:
    OpenedFile(const std::string& path, int channel);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    bool IsOpen() const { return handle_ != nullptr; }
    void* Handle() const { return handle_; }
    int result = 1;
    // Every frame up to the end.
    std::vector<FrameCopy> ReadAll();

private:
    void* handle_ = nullptr;
};

// The frames a reader should hand out for a file the builder made: media
// bytes as written, information records parsed, pts of the last media frame.
std::vector<FrameCopy> Expected(const testsupport::DataFileBuilder& file);

}  // namespace disktest
