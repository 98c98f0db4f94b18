// Shared pieces of avsrc_multi's tests: the module loaded once per process
// by absolute path from the program folder, fresh folders in the test home,
// recordings of numbered H.264 with audio and information frames, and reads
// through the exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media_source/ext_info.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
#include "tests/media_source/zidero_module_api.h"

namespace multitest {

// The module avsrc_multi.so, loaded on first use and kept.
ZideroModule& Module();

// A fresh, empty folder below the test home, with a trailing '/'.
std::string FreshFolder(const std::string& name);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
uint64_t FileSize(const std::string& path);

// The pictures every recording of the tests uses: CIF, 25 per second, a key
// frame every 10.
inline constexpr int kGop = 10;
// The names of a recording and of its sound file.
inline constexpr char kName[] = "H20160305-101500P1N110.264";
inline constexpr char kWavName[] = "H20160305-101500P1N110.wav";
const std::vector<mediastreams::EncodedPicture>& Pictures(int count);
// At least `count` 104-byte audio frames of 20 ms (at most 3000).
const std::vector<std::vector<uint8_t>>& AudioFrames(int count);

// An information record with every block, varying with `second`.
ExtInfoBlocks SampleInfo(int second);

// A recording of `pictures` numbered pictures at 40 ms, two audio frames
// after each, one information frame (SampleInfo) per second after the
// picture that starts it.
multifixture::RecorderAsfBuilder Recording(int pictures, const multifixture::RecorderHeaderSpec& header = {});

// A frame as the module handed it out, copied.
struct FrameCopy {
    uint64_t pts = 0;
    uint32_t type = 0;
    uint32_t audioDetail = 0;
    std::vector<uint8_t> bytes;
    uint32_t audioVariant = 0;
};
FrameCopy Copy(const ZIDERO_FRAME& frame);

// A reader opened through ZIDERO_FEOpenFile, closed when it goes.
class OpenedFile {
public:
    OpenedFile(const std::string& path, const std::vector<std::string>& keys = {}, int checkKey = 0);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    int Result() const { return result_; }
    void* Handle() const { return handle_; }
    // Every frame up to the end.
    std::vector<FrameCopy> ReadAll();
    ZIDERO_FILE_INFO Info();

private:
    void* handle_ = nullptr;
    int result_ = 1;
};

// ZIDERO_KEY entries of the texts.
std::vector<ZIDERO_KEY> KeyList(const std::vector<std::string>& keys);

// The output of `command` (stdout); its exit status in *status.
std::string RunCommand(const std::string& command, int* status);

}  // namespace multitest
