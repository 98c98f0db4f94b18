/*
 * Checks a frame's closing mark against a module's tag.
 */
#include "media_source/watermark.h"

#include <cstring>

#include "platform/core/byte_reader.h"

int CheckWaterMarkRule(const uint8_t* data, uint32_t length, const char tag[3]) {
    if (data == nullptr || length < 4) return 1;
    core::ByteReader reader(data, length);
    uint32_t last = 0;
    if (!reader.Seek(length - 4) || !reader.ReadU32(last)) return 1;
    // In a 104-byte frame ending C5 62 63 00, subtracting 100 leaves 61 62 63 00, which matches
    // "abc"; the fourth byte is ignored.
    const uint32_t value = last - (length - 4);  // wraps as the recorders' arithmetic does
    uint8_t bytes[4];
    memcpy(bytes, &value, sizeof bytes);  // little-endian: the memory order
    return memcmp(bytes, tag, 3) == 0 ? 0 : 1;
}
