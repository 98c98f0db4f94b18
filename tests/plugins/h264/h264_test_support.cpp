/*
 * Loads the avsrc_h264 module for the tests and turns its C-style exports into values they can
 * compare. An OpenedFile holds one handle from open to close, and ReadAll copies frames from the
 * current position until a read fails. Expected builds the same list from what the fixture wrote,
 * so a test needs a single comparison.
 */
#include "tests/plugins/h264/h264_test_support.h"

#include <sys/stat.h>

#include "tests/support/test_home.h"
#include "tests/support/test_processes.h"

namespace h264test {

// The load is tried once per process. If it gave nothing, every later call throws as well.
ZideroModule& Module() {
    static std::unique_ptr<ZideroModule> module = ZideroModule::Load("avsrc_h264");
    if (!module) throw std::runtime_error("avsrc_h264.so does not load");
    return *module;
}

std::string FreshFolder(const std::string& name) {
    // The closing slash is part of the result, since callers append file names directly.
    const std::string folder = testsupport::HomeRoot() + "/" + name + "-" + testsupport::RandomSuffix() + "/";
    if (mkdir(folder.c_str(), 0700) != 0) ADD_FAILURE() << "cannot create " << folder;
    return folder;
}

OpenedFile::OpenedFile(const std::string& path) {
    result_ = Module().ZIDERO_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &handle_);
    if (result_ != 0) handle_ = nullptr;
}

OpenedFile::~OpenedFile() {
    if (handle_ != nullptr) Module().ZIDERO_FECloseFile(handle_);
}

std::vector<FrameCopy> OpenedFile::ReadAll() {
    std::vector<FrameCopy> frames;
    ZIDERO_FRAME frame{}, info{};
    while (Module().ZIDERO_FEReadFrame(handle_, &frame, &info) == 0) {
        // The bytes are copied because the next read reuses `frame`.
        frames.push_back({frame.pts, frame.type, std::vector<uint8_t>(frame.data, frame.data + frame.size),
                          frame.type == ZIDERO_FRAME_AUDIO ? 0 : info.size});
        // Cleared so that a frame without information cannot show the size left by the one before.
        info = ZIDERO_FRAME{};
    }
    return frames;
}

ZIDERO_FILE_INFO OpenedFile::Info() {
    ZIDERO_FILE_INFO info{};
    Module().ZIDERO_FEGetFileInfo(handle_, &info);
    return info;
}

std::vector<FrameCopy> Expected(const h264fixtures::H264Record& record) {
    std::vector<FrameCopy> frames;
    for (const auto& chunk : record.chunks) {
        if (!chunk.whole) break;
        // A 72-byte block gives 4 + 44 + 24 = 72, another one 48, and none 0.
        const uint32_t info = chunk.infoSize == 0 ? 0 : 4 + 44 + (chunk.infoSize == 72 ? 24 : 0);
        frames.push_back({chunk.pts, chunk.type, chunk.data, info});
    }
    return frames;
}

}  // namespace h264test
