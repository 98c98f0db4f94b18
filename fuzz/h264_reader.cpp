// Arbitrary bytes as a bare .h264 recording (a memory file opened by path):
// open, file information, every frame, then seeks, key-frame steps both ways
// and reads after them; then the same with a hole after the bytes, as a
// recorder's preallocated file has. Every frame handed out must be readable
// whole.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/helpers/log_profile.h"
#include "plugins/h264/file_h264.h"

namespace {

constexpr int kMaxFrames = 100000;
constexpr off_t kHole = 8 << 20;
constexpr LogProfile kQuietLogProfile{nullptr, LogLinePrefix::WithMilliseconds, LogFileNaming::Usual, 0, true, false};

volatile uint8_t touched;

void Check(bool condition) {
    if (!condition) std::abort();
}

void Touch(const ZIDERO_FRAME& frame) {
    Check(frame.size == 0 || frame.data != nullptr);
    for (uint32_t i = 0; i < frame.size; ++i) touched = frame.data[i];
}

void Take(int result, const ZIDERO_FRAME& frame, const ZIDERO_FRAME& info) {
    Check(result == 0 || result == 1);
    if (result != 0) return;
    Touch(frame);
    Touch(info);
}

void ReadAsRecording(const std::string& path) {
    CFileH264 file;
    if (file.OpenFile(path.c_str(), 0, nullptr, 0, 0) == 0) {
        ZIDERO_FILE_INFO info{};
        file.GetFileInfo(&info);
        ZIDERO_FRAME frame{}, extra{};
        int frames = 0;
        while (frames < kMaxFrames) {
            extra = ZIDERO_FRAME{};
            const int result = file.ReadFrame(&frame, &extra);
            Take(result, frame, extra);
            if (result != 0) break;
            ++frames;
        }
        const uint64_t times[] = {info.firstPts, info.firstPts + (info.lastPts - info.firstPts) / 2, info.lastPts};
        for (const uint64_t time : times) {
            file.SeekIFrameAndGetPts(time);
            Take(file.ReadFrame(&frame, &extra), frame, extra);
            for (int i = 0; i < 3; ++i) Take(file.ForwardIFrame(&frame, &extra), frame, extra);
            Take(file.SeekIFrame(time, 0) == 0 ? file.BackwardIFrame(&frame, &extra) : 1, frame, extra);
            Take(file.BackwardIFrame(&frame, &extra), frame, extra);
        }
        Check(file.SeekBegin() == 0);
        Take(file.ReadFrame(&frame, &extra), frame, extra);
        file.CloseFile();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (InstallLogProfile(kQuietLogProfile), true);
    (void)quiet;
    const int fd = memfd_create("h264", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size != 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    ReadAsRecording(path);
    if (ftruncate(fd, static_cast<off_t>(size) + kHole) == 0) ReadAsRecording(path);
    close(fd);
    return 0;
}
