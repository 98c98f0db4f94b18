// Shared pieces of avsrc_krv's tests: the module loaded once by absolute
// path, .krv names, folders of recordings, and reads through the exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fixtures/krv_recordings/krv_recording_builder.h"
#include "tests/media_source/zidero_module_api.h"

namespace krvtest {

ZideroModule& Module();

// A fresh, empty folder below the test home, with a trailing '/'.
std::string FreshFolder(const std::string& name);

// "H20240115-<clock><alarm>000<mask>.krv"
std::string KrvName(const std::string& clock, const std::string& mask, char alarm = 'N');
// The plan of a file whose channels are the mask's, `pictures` each.
krvfixtures::RecordingPlan PlanForMask(unsigned mask, int pictures = 30);

struct FrameCopy {
    uint64_t pts = 0;
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const FrameCopy&) const = default;
};
FrameCopy Copy(const ZIDERO_FRAME& frame);

// A reader opened through ZIDERO_FEOpenFile, closed when it goes.
class OpenedFile {
public:
    OpenedFile(const std::string& path, int channel);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    int Result() const { return result_; }
    void* Handle() const { return handle_; }
    std::vector<FrameCopy> ReadAll();

private:
    void* handle_ = nullptr;
    int result_ = 1;
};

// The groups a search reported, copied.
std::vector<ZIDERO_FILE_GROUP> Groups(int (*search)(const char*, void*, ZIDERO_GROUP_CALLBACK), const std::string& at,
                                      int* result = nullptr);

}  // namespace krvtest
