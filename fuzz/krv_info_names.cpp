// avsrc_krv's conversion of information records (the first 64 bytes of the
// input) and its naming rules (the input as a path).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media_source/ext_info.h"
#include "plugins/krv/krv_info_frame.h"
#include "plugins/krv/krv_name.h"

namespace {

constexpr size_t kMaxInfoBytes = 64;

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so the sanitizers see a read past the record.
    const std::vector<uint8_t> record(data, data + std::min(size, kMaxInfoBytes));
    ZIDERO_EXT_INFO out;
    const uint32_t used = ConvertKrvInfoFrame(record, out);
    Require(used == 4 || used == 48);
    ExtInfoBlocks blocks;
    Require(FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(&out), used, blocks));
    Require(blocks.hasGps == (used == 48) && !blocks.hasSensor && !blocks.hasExtra);

    const std::string path = std::string(reinterpret_cast<const char*>(data), size).c_str();
    const char* base = KrvBaseName(path.c_str());
    Require(base == nullptr || (base > path.c_str() && base <= path.c_str() + path.size()));
    std::vector<int> channels;
    const bool hasMask = KrvNameChannels(path.c_str(), channels);
    Require(base != nullptr || (!hasMask && !KrvNameIsAlarm(path.c_str())));
    for (const int channel : channels) Require(channel >= 0 && channel < 8);
    SYSTEMTIME time{};
    Require(!KrvNameTime(path.c_str(), &time) || base != nullptr);
    const int type = KrvNameType(path.c_str());
    Require(base != nullptr || type == 25);
    return 0;
}
