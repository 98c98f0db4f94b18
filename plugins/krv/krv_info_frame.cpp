#include "plugins/krv/krv_info_frame.h"

#include <cstring>

#include "platform/core/byte_reader.h"
#include "plugins/common/ext_info.h"

uint32_t ConvertKrvInfoFrame(std::span<const uint8_t> source, ZIDERO_EXT_INFO& out) {
    memset(&out, 0, sizeof out);
    core::ByteReader reader(source);
    uint16_t flags = 0, offset = 0;
    if (!reader.ReadU16(flags) || !reader.ReadU16(offset) || (flags & kKrvInfoHasPosition) == 0) return 4;
    PositionSection section;
    if (offset > source.size() || !DecodePositionSection(source.subspan(offset), section)) return 4;
    const ZIDERO_GPS_INFO gps = PositionSectionToGps(section);
    return WriteExtInfo(out, &gps, nullptr, nullptr);
}

std::vector<uint8_t> EncodeKrvInfoFrame(const PositionSection& section, size_t junk, uint16_t flags) {
    const size_t offset = 4 + junk;
    std::vector<uint8_t> out(offset, 0x5A);
    out[0] = static_cast<uint8_t>(flags);
    out[1] = static_cast<uint8_t>(flags >> 8);
    out[2] = static_cast<uint8_t>(offset);
    out[3] = static_cast<uint8_t>(offset >> 8);
    const auto bytes = EncodePositionSection(section);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}
