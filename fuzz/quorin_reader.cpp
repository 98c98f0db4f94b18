// Arbitrary bytes as a .krv file (a memory file opened by path): open,
// header, every channel's attributes, every record with a buffer that grows
// when a record asks for more, then seeks of every channel and reads after
// them. A record handed out must lie inside the buffer given.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "outside/quorin/include/quorin.h"

namespace {

constexpr int kMaxRecords = 100000;
constexpr uint64_t kSeekTimes[] = {0, 1700000000400000, UINT64_MAX};

volatile uint8_t touched;

void Check(bool condition) {
    if (!condition) std::abort();
}

// 0 with a record, or the end.
int ReadOne(KrvReader* handle, std::vector<uint8_t>& buffer) {
    unsigned int size = static_cast<unsigned int>(buffer.size());
    int channel = -1, type = -1;
    uint64_t pts = 0, second = 0;
    int result = KRV_ReadFrame(handle, buffer.data(), &size, &channel, &type, &pts, &second);
    if (result == KRV_E_TOO_SMALL) {
        Check(size > buffer.size() && size <= KRV_MAX_PAYLOAD);
        buffer.resize(size);
        result = KRV_ReadFrame(handle, buffer.data(), &size, &channel, &type, &pts, &second);
    }
    if (result != 0) {
        Check(result == KRV_E_END || result == KRV_E_IO);
        return result;
    }
    Check(size <= buffer.size() && channel >= 0 && channel < 16 && type >= 0 && type <= 3);
    for (unsigned int i = 0; i < size; ++i) touched = buffer[i];
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("krv", MFD_CLOEXEC);
    if (fd < 0) return 0;
    const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    KrvReader* handle = nullptr;
    if (!written || KRV_OpenFile(&handle, path.c_str(), 0) != 0) {
        Check(handle == nullptr);
        close(fd);
        return 0;
    }
    uint8_t header[KRV_HEADER_SIZE + 16];
    unsigned int headerSize = sizeof header;
    Check(KRV_ReadHeader(handle, header, &headerSize) == 0 && headerSize == KRV_HEADER_SIZE);
    for (int channel = -1; channel <= 16; ++channel) {
        av_attr_s attributes{};
        if (KRV_Set_Video(handle, &attributes, channel) == 0) Check(channel >= 0 && channel < 16);
    }
    std::vector<uint8_t> buffer(64);
    int records = 0;
    while (records < kMaxRecords && ReadOne(handle, buffer) == 0) ++records;
    Check(KRV_Seek_First(handle, 0) == 0);
    for (int channel = 0; channel < 16; ++channel) {
        for (const uint64_t time : kSeekTimes) {
            if (KRV_Seek_FirstIFrame(handle, channel, time) == 0) {
                Check(ReadOne(handle, buffer) == 0);  // the key frame itself
                ReadOne(handle, buffer);
            }
        }
    }
    Check(KRV_CloseFile(handle) == 0);
    close(fd);
    return 0;
}
