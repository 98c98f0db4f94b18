// Shared pieces of avsrc_h264's tests: the module loaded once by absolute
// path, fresh folders and reads through the exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fixtures/h264_recordings/h264_record_builder.h"
#include "tests/media_source/zidero_module_api.h"

namespace h264test {

ZideroModule& Module();
std::string FreshFolder(const std::string& name);

struct FrameCopy {
    uint64_t pts = 0;
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    uint32_t infoSize = 0;  // the information frame handed out beside a video frame
    bool operator==(const FrameCopy&) const = default;
};

class OpenedFile {
public:
    explicit OpenedFile(const std::string& path);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    int Result() const { return result_; }
    void* Handle() const { return handle_; }
    std::vector<FrameCopy> ReadAll();
    ZIDERO_FILE_INFO Info();

private:
    void* handle_ = nullptr;
    int result_ = 1;
};

// The frames a reader should hand out for the record's whole chunks.
std::vector<FrameCopy> Expected(const h264fixtures::H264Record& record);

}  // namespace h264test
