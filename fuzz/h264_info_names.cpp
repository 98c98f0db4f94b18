// avsrc_h264's conversion of information blocks (the first 64 bytes of the
// input), its chunk heads and its naming rules (the input as a path).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media_source/ext_info.h"
#include "plugins/h264/h264_layout.h"
#include "plugins/h264/h264_name.h"

namespace {

constexpr size_t kMaxInfoBytes = 64;

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exact-size copies, so the sanitizers see a read past them.
    const std::vector<uint8_t> block(data, data + std::min(size, kMaxInfoBytes));
    ZIDERO_EXT_INFO out{};
    const uint32_t used = h264rec::BuildInfoFrame(block, out);
    Require(used == 0 || used == 48 || used == 72);
    if (used != 0) {
        ExtInfoBlocks blocks;
        Require(FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(&out), used, blocks) && blocks.hasGps);
    }
    h264rec::BackDistance(block);
    h264rec::ChunkHead head;
    if (h264rec::ParseChunkHead(block, head)) Require(head.total <= h264rec::kMaxChunk && head.total >= head.headSize);
    h264rec::FileHead fileHead;
    h264rec::ParseFileHead(std::vector<uint8_t>(data, data + size), fileHead);

    const std::string path = std::string(reinterpret_cast<const char*>(data), size).c_str();
    const char* base = H264BaseName(path.c_str());
    std::vector<int> channels;
    Require(!H264NameChannels(path.c_str(), channels) || (base != nullptr && channels.size() == 1));
    for (const int channel : channels) Require(channel >= 0 && channel < 16);
    SYSTEMTIME time{};
    Require(!H264NameTime(path.c_str(), &time) || base != nullptr);
    const int type = H264NameType(path.c_str());
    Require(type == 25 || type == 30 || (type >= 0 && type <= 31));
    return 0;
}
