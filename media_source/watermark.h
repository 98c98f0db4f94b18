// The watermark rule of ZIDERO_CheckWaterMark; each module has its own
// three-character tag.
#pragma once

#include <cstdint>

// 0 when the frame is marked: its last four bytes, as a little-endian u32,
// minus (length - 4) give the tag in their first three bytes (memory order).
// 1 otherwise, and at once, without reading, for a null frame or a length
// below 4.
int CheckWaterMarkRule(const uint8_t* data, uint32_t length, const char tag[3]);
