// The recorders' information block (the bytes of an information-stream frame
// in their .264 and AVI files) and its translation to and from the
// interface's ZIDERO_EXT_INFO. The .264 flavour stores both speed-unit bytes
// inverted (0 means miles per hour); the AVI flavour stores them as they are.
//
// Block layout: u16 source flags (8 GPS, 1 sensor, 2 a 4-byte block, 4
// status) at 0, u16 total length at 2, 8 unread bytes, then the flagged
// blocks in the order sensor (8 bytes), the 4-byte block, status (12 bytes),
// GPS (48 bytes, 52 with the driven distance).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media_source/ext_info.h"
#include "media_source/zidero.h"

enum class RecorderUnits {
    Inverted,  // the .264 files
    AsStored,  // the AVI files
};

// Source flags of the recorder's block.
enum RecorderInfoFlag : uint16_t {
    kRecorderInfoSensor = 1,
    kRecorderInfoShortBlock = 2,
    kRecorderInfoStatus = 4,
    kRecorderInfoGps = 8,
};

inline constexpr size_t kRecorderInfoHeadSize = 12;
inline constexpr size_t kRecorderSensorSize = 8;
inline constexpr size_t kRecorderShortBlockSize = 4;
inline constexpr size_t kRecorderStatusSize = 12;
inline constexpr size_t kRecorderGpsSize = 48;
// The GPS block carries the driven distance as a u32 after its 48 bytes when
// the block's length field reaches past them.
inline constexpr size_t kRecorderGpsWithDistanceSize = 52;

// Fills `out` (zeroed first) from the `size` bytes of one information frame
// and returns its used length, the frame's `size`. Every read stays inside
// the `size` bytes: a flagged block that does not fit whole is left out with
// its output flag clear, and a frame too short for its flags gives flags 0
// and length 4.
uint32_t ParseRecorderInfoBlock(const uint8_t* data, size_t size, RecorderUnits units, ZIDERO_EXT_INFO& out);

// The recorder's block that parses back to `blocks`: GPS within 1e-7 degree
// (degrees, minutes and a fraction, with validity and hemisphere letters),
// sensor and status blocks exactly. The driven distance is stored only when
// it is not 0. Unread bytes are zero. A position off the globe (latitude
// beyond 90 degrees, longitude beyond 180, or not a number) is stored as no
// fix at 0, 0.
std::vector<uint8_t> EncodeRecorderInfoBlock(const ExtInfoBlocks& blocks, RecorderUnits units);
// The same from the bytes of a ZIDERO_EXT_INFO record; false, leaving `out`
// alone, when the bytes do not hold the blocks their flags announce.
bool EncodeRecorderInfoBlock(const uint8_t* extInfo, size_t size, RecorderUnits units, std::vector<uint8_t>& out);
