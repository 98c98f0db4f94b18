// Arbitrary bytes as an AVI recording's headers for avsrc_multi's own
// probes: the enciphered flag and the file key under a test key, the
// extended header mapped onto texts and names, and the deciphering of a key
// frame with a key of 0 to 17 characters taken from the input.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "outside/aviro/avi_file_io.h"
#include "plugins/multi/avi_ext_header.h"
#include "plugins/multi/avi_recorder_head.h"

namespace {

constexpr char kFuzzBuiltInKey[] = "Tk9x2Lq7Vb3Nm8Zc";
constexpr size_t kMaxKey = 17;

void Check(bool condition) {
    if (!condition) std::abort();
}

void MapHead(const uint8_t* data, size_t size) {
    uint8_t longHead[kLongExtHeaderSize] = {};
    uint8_t head[kRecorderHeadSize] = {};
    memcpy(longHead, data, std::min(size, sizeof longHead));
    CopyLongHeadToRecorderHead(longHead, head);
    ZIDERO_TERMINAL_INFO terminal;
    ZIDERO_IO_NAME names;
    ReadRecorderHeadTexts(head, static_cast<uint32_t>(size), terminal, names);
    for (const char* name : names.names) Check(strnlen(name, sizeof names.names[0]) < sizeof names.names[0]);
    Check(strnlen(terminal.text5, sizeof terminal.text5) < sizeof terminal.text5);
}

void Decipher(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const size_t keyLength = data[0] % (kMaxKey + 1);
    const size_t taken = std::min(size - 1, keyLength);
    const std::string key(reinterpret_cast<const char*>(data + 1), taken);
    std::vector<uint8_t> frame(data + 1 + taken, data + size);
    const std::vector<uint8_t> before = frame;
    const int result = AviDecryptKeyFrame(frame.data(), frame.size(), key.c_str());
    // An empty frame has no bytes to hand over at all.
    Check(result == 0 || result == kAviDecryptBadKey || (frame.data() == nullptr && result == kAviDecryptNoData));
    for (size_t i = 32; i < frame.size(); ++i) Check(frame[i] == before[i]);
    if (result != 0) Check(frame == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapHead(data, size);
    Decipher(data, size);
    const int fd = memfd_create("avi_header_fuzz", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (aviro::WriteAt(fd, 0, data, size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const AviHeaderProbe probe = ProbeAviHeader(path.c_str());
        char key[kAviFileKeySize];
        memset(key, 0x5A, sizeof key);
        if (AviKeyFromProbe(probe, kFuzzBuiltInKey, key)) Check(key[16] == '\0');
    }
    close(fd);
    return 0;
}
