// Arbitrary bytes as a recorder's separate audio file (a memory file opened
// by path): open, every frame to the end, then seeks to whole seconds and
// back to the start with a read after each. Every byte after the 44-byte
// header is handed out once, in frames no longer than 40 ms.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugins/multi/file_wav.h"

namespace {

constexpr size_t kWavHeaderBytes = 44;
constexpr uint32_t kMaxFrameBytes = 208;
constexpr uint64_t kSeekTimesUs[] = {0, 1000000, 3999999, UINT64_MAX};

void Check(bool condition) {
    if (!condition) std::abort();
}

// The frame's byte count, or 0 at the end.
uint32_t ReadOne(CFileWav& reader) {
    ZIDERO_FRAME frame{};
    if (reader.ReadFrame(&frame, nullptr) != 0) return 0;
    Check(frame.type == ZIDERO_FRAME_AUDIO && frame.size >= 1 && frame.size <= kMaxFrameBytes &&
          frame.data != nullptr);
    volatile uint8_t touched = frame.data[0];
    touched = frame.data[frame.size - 1];
    (void)touched;
    return frame.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("wav", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    CFileWav reader;
    if (reader.OpenFile(path.c_str(), 0, nullptr, 0, 0) != 0) {
        Check(size == 0);
        close(fd);
        return 0;
    }
    size_t total = 0;
    while (const uint32_t got = ReadOne(reader)) total += got;
    Check(total == (size > kWavHeaderBytes ? size - kWavHeaderBytes : 0));
    for (const uint64_t us : kSeekTimesUs) {
        if (reader.SeekIFrame(us, 0) == 0) ReadOne(reader);
    }
    reader.SeekBegin();
    Check(ReadOne(reader) == std::min<size_t>(kMaxFrameBytes, total));
    reader.CloseFile();
    close(fd);
    return 0;
}
