/*
 * Turns an information record into extended info holding at most a GPS block; the output is
 * cleared first, so each early return of 4 leaves zero flags.
 */
#include "plugins/krv/krv_info_frame.h"

#include <cstring>

#include "platform/core/byte_reader.h"
#include "media_source/ext_info.h"
#include "media_source/position_section.h"

uint32_t ConvertKrvInfoFrame(std::span<const uint8_t> source, ZIDERO_EXT_INFO& out) {
    memset(&out, 0, sizeof out);
    core::ByteReader reader(source);
    uint16_t flags = 0, offset = 0;
    if (!reader.ReadU16(flags) || !reader.ReadU16(offset) || (flags & kKrvInfoHasPosition) == 0) return 4;
    ZIDERO_GPS_INFO gps;
    // The offset test must come first, since the unsigned subtraction would wrap.
    if (offset > source.size() || !DecodePositionSection(source.data() + offset, source.size() - offset, gps))
        return 4;
    return WriteExtInfo(out, &gps, nullptr, nullptr);
}
