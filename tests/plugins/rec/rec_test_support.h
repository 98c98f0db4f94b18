// Shared pieces of avsrc_rec's tests: the module loaded once per process by
// absolute path (its parser started), fresh folders in the test home, record
// files written there, and reads through the exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fixtures/rec_recordings/record_file_builder.h"
#include "tests/media_source/zidero_module_api.h"

namespace rectest {

// avsrc_rec.so, loaded and initialised on first use and kept.
ZideroModule& Module();

// A fresh, empty folder below the test home, with a trailing '/'.
std::string FreshFolder(const std::string& name);
// Writes the builder's file as folder + name and returns the path.
std::string Write(const std::string& folder, const std::string& name,
                  const recfixture::RecordFileBuilder& builder = recfixture::RecordFileBuilder());

// The start of the standard fixture's terminal text as µs since 1970.
inline constexpr uint64_t kStandardStartUs = 1466690709ull * 1000000;

struct FrameCopy {
    int result = 0;
    uint64_t pts = 0;
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const FrameCopy&) const = default;
};

// A reader opened through ZIDERO_FEOpenFile, closed when it goes.
class OpenedFile {
public:
    explicit OpenedFile(const std::string& path);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    int Result() const { return result_; }
    void* Handle() const { return handle_; }
    using Read = int (*)(void*, ZIDERO_FRAME*, ZIDERO_FRAME*);
    FrameCopy Next(Read read = nullptr);
    // Every frame up to the end.
    std::vector<FrameCopy> ReadAll();
    ZIDERO_FILE_INFO Info();

private:
    void* handle_ = nullptr;
    int result_ = 1;
};

// The video frame of picture `number` of a fixture with this start, as the
// module hands it out.
FrameCopy PictureFrame(const recfixture::RecordFileBuilder& builder, int number, uint64_t startUs = kStandardStartUs);

}  // namespace rectest
