/*
 * Lays out, writes and reads a frame that starts with a flag word and packs the flagged blocks one
 * after another. A single layout function turns the flags into offsets, and both the writer and
 * the finder take their positions from it, so the two sides agree on where a block lies. No state
 * is kept between calls.
 */
#include "media_source/ext_info.h"

#include <cstring>

#include "platform/core/byte_reader.h"

namespace {

constexpr size_t kHeadSize = offsetof(ZIDERO_EXT_INFO, blocks);

}  // namespace

// Walks the blocks in their fixed order and advances only past those flagged. An absent block gets
// the offset of whatever follows it: with the sensor flag alone, gps and sensor are both 4.
ExtInfoLayout ExtInfoLayoutOf(uint16_t flags) {
    ExtInfoLayout layout{};
    size_t next = kHeadSize;
    layout.gps = next;
    if (flags & ZIDERO_EXT_GPS) next += sizeof(ZIDERO_GPS_INFO);
    layout.sensor = next;
    if (flags & ZIDERO_EXT_SENSOR) next += sizeof(ZIDERO_SENSOR_INFO);
    layout.extra = next;
    if (flags & ZIDERO_EXT_EXTRA) next += sizeof(ZIDERO_EXTRA_INFO);
    layout.used = next;
    return layout;
}

uint32_t WriteExtInfo(ZIDERO_EXT_INFO& out, const ZIDERO_GPS_INFO* gps, const ZIDERO_SENSOR_INFO* sensor,
                      const ZIDERO_EXTRA_INFO* extra) {
    // Clearing comes before the copies, so the source blocks must not lie inside `out`.
    memset(&out, 0, sizeof out);
    out.flags = static_cast<uint16_t>((gps ? ZIDERO_EXT_GPS : 0) | (sensor ? ZIDERO_EXT_SENSOR : 0) |
                                      (extra ? ZIDERO_EXT_EXTRA : 0));
    const ExtInfoLayout layout = ExtInfoLayoutOf(out.flags);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&out);
    if (gps) memcpy(bytes + layout.gps, gps, sizeof *gps);
    if (sensor) memcpy(bytes + layout.sensor, sensor, sizeof *sensor);
    if (extra) memcpy(bytes + layout.extra, extra, sizeof *extra);
    return static_cast<uint32_t>(layout.used);
}

bool FindExtInfoBlocks(const uint8_t* data, size_t size, ExtInfoBlocks& out) {
    core::ByteReader reader(data, size);
    uint16_t flags = 0;
    if (!reader.ReadU16(flags)) return false;
    const ExtInfoLayout layout = ExtInfoLayoutOf(flags);
    if (size < layout.used) return false;

    // Filled locally and assigned at the end, so a failed read cannot leave `out` half written;
    // unflagged blocks stay zeroed.
    ExtInfoBlocks found;
    found.flags = flags;
    found.used = layout.used;
    found.hasGps = (flags & ZIDERO_EXT_GPS) != 0;
    found.hasSensor = (flags & ZIDERO_EXT_SENSOR) != 0;
    found.hasExtra = (flags & ZIDERO_EXT_EXTRA) != 0;
    // The length check above makes every copy below fit.
    if (found.hasGps && !(reader.Seek(layout.gps) && reader.ReadBytes(&found.gps, sizeof found.gps))) return false;
    if (found.hasSensor && !(reader.Seek(layout.sensor) && reader.ReadBytes(&found.sensor, sizeof found.sensor)))
        return false;
    if (found.hasExtra && !(reader.Seek(layout.extra) && reader.ReadBytes(&found.extra, sizeof found.extra)))
        return false;
    out = found;
    return true;
}
