// The disk module's name rules and root cut on arbitrary paths: no read past
// the text, a read channel and time only for an accepted base name, and a
// name built from what was read parses back to the same time and channel.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugins/disk/disk_names.h"
#include "plugins/disk/disk_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    const char* text = path.c_str();
    const char* base = DiskBaseName(text);
    const std::string root = DiskNameRoot(text);
    if (root.size() > path.size()) std::abort();
    SYSTEMTIME time;
    const bool timed = DiskNameTime(text, &time);
    const auto channel = DiskNameChannel(text);
    DiskNameIsAlarm(text);
    if ((base != nullptr) != timed || timed != channel.has_value()) std::abort();
    if (base == nullptr) return 0;
    if (root.size() + std::string(base).size() != std::string(text).size()) std::abort();
    const int64_t seconds = SystemTimeToTimeTUtc(time);
    if (seconds < 0 || seconds > UINT32_MAX || *channel < 0 || *channel > 98) return 0;
    const auto name = BuildDiskName(root, static_cast<uint32_t>(seconds), *channel, false, kDiskRecordType);
    if (!name) return 0;
    SYSTEMTIME back;
    if (!DiskNameTime(name->c_str(), &back) || SystemTimeToTimeTUtc(back) != seconds) std::abort();
    if (DiskNameChannel(name->c_str()) != *channel) std::abort();
    return 0;
}
