// Arbitrary bytes as an AVI file read through a memory file by both library
// variants: open, the header at several capacities, every frame with a
// bounded buffer that grows to what a frame needs, seeks and key-frame steps
// both ways, the duration. Nothing may be written past a buffer.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_file_io.h"
#include "outside/aviro/avi_frame_cursor.h"

namespace {

constexpr int kMaxFrames = 20000;
constexpr uint32_t kMaxBuffer = 1 << 20;
constexpr uint8_t kGuard = 0xA5;

void Check(bool condition) {
    if (!condition) std::abort();
}

void ReadHeaders(AviContext* context) {
    for (size_t capacity : {size_t{0}, size_t{100}, size_t{352}}) {
        std::vector<uint8_t> buffer(capacity + 16, kGuard);
        AviHeaderInfo info;
        AviReadExtHeader(context, &info, capacity == 0 ? nullptr : buffer.data(), capacity, nullptr);
        for (size_t i = capacity; i < buffer.size(); ++i) Check(buffer[i] == kGuard);
    }
}

void ReadFrames(AviContext* context) {
    AviFrameCursor cursor(*context);
    std::vector<uint8_t> buffer(4096);
    AviFrameHead head;
    for (int i = 0; i < kMaxFrames; ++i) {
        const int length = cursor.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), head);
        if (length <= 0) break;
        if (static_cast<uint32_t>(length) > buffer.size()) {
            if (static_cast<uint32_t>(length) > kMaxBuffer) break;
            buffer.resize(length);
        }
    }
    uint64_t found = 0;
    cursor.SeekKey(UINT64_MAX / 2, &found);
    for (int i = 0; i < 8; ++i) cursor.Backward(buffer.data(), static_cast<uint32_t>(buffer.size()), head);
    cursor.SeekFirstKey();
    for (int i = 0; i < 8; ++i) cursor.Forward(buffer.data(), static_cast<uint32_t>(buffer.size()), head);
    cursor.SeekEnd();
    cursor.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), head);
    cursor.TotalSeconds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("aviro_fuzz", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (aviro::WriteAt(fd, 0, data, size)) {
        for (bool plain : {false, true}) {
            AviOpenOptions options;
            options.allowPlain = plain;
            AviContext* context = AviOpenReadFd(fd, options);
            if (context == nullptr) continue;
            ReadHeaders(context);
            ReadFrames(context);
            AviClose(context);
        }
    }
    close(fd);
    return 0;
}
