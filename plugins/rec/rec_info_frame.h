// The record files' information frames as ZIDERO_EXT_INFO records. Bit 0x08
// of the first byte tells the format.
//
// Flagged: u16 flags at 0 (0x01 sensor, 0x02 a 4-byte section, 0x04 extra,
// 0x08 position), 10 unread bytes, then the flagged sections in that order:
// sensor (four u16), 4 unread bytes, extra (8 status bytes, u16 value, u16
// speed), position (position_section.h). Gives GPS, sensor and extra blocks.
//
// Fixed (48 bytes): validity 12, unit 13, u16 speed 14, latitude degrees and
// minutes 16-17, longitude 18-19, u32 seconds 20 and 24 (1e-7 s), u16 heading
// 28 (1/100 of the GPS block's unit), 'N' 30, 'E' 31, input bits 36, first
// value present 40 with its unit 41, second 42 with its unit 43, u16 values
// 44 and 46. Gives a GPS and an extra block; `reserved` holds the length 76.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media_source/zidero.h"

inline constexpr uint8_t kRecInfoFlaggedBit = 0x08;
inline constexpr size_t kRecInfoFixedSize = 48;

// Each fills `out` (zeroed first) and returns the record's used length. A
// frame too short for what it announces gives the 4-byte record with flags 0.
uint32_t ConvertRecInfoFrame(const uint8_t* data, size_t size, ZIDERO_EXT_INFO& out);
uint32_t ConvertFlaggedRecInfo(const uint8_t* data, size_t size, ZIDERO_EXT_INFO& out);
uint32_t ConvertFixedRecInfo(const uint8_t* data, size_t size, ZIDERO_EXT_INFO& out);
