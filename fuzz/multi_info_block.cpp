// The recorders' information block on arbitrary input, in both unit modes:
// the record must hold exactly the blocks its flags announce, and encoding
// it again must give a block that parses to the same flags.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media_source/recorder_info_block.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> block(data, data + size);
    for (const RecorderUnits units : {RecorderUnits::Inverted, RecorderUnits::AsStored}) {
        ZIDERO_EXT_INFO info;
        const uint32_t used = ParseRecorderInfoBlock(block.data(), block.size(), units, info);
        Require(used >= 4 && used <= sizeof info);
        ExtInfoBlocks blocks;
        Require(FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(&info), used, blocks));
        Require(blocks.used == used);
        Require(info.reserved == 0);

        std::vector<uint8_t> encoded;
        Require(EncodeRecorderInfoBlock(reinterpret_cast<const uint8_t*>(&info), used, units, encoded));
        ZIDERO_EXT_INFO again;
        const uint32_t againUsed = ParseRecorderInfoBlock(encoded.data(), encoded.size(), units, again);
        Require(againUsed == used && again.flags == info.flags);
    }
    return 0;
}
