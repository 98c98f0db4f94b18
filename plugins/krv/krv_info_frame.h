// The information records of .krv files: a u16 flag word, a u16 offset of
// the position section (position_section.h), present when flag 0x08 is set,
// then whatever the recorder adds. Converted into ZIDERO_EXT_INFO with a GPS
// block only.
#pragma once

#include <cstdint>
#include <span>

#include "media_source/zidero.h"

inline constexpr uint16_t kKrvInfoHasPosition = 0x08;

// The used length: 48 with a position, else 4 with flags 0 (also for a
// record under 4 bytes or whose section does not fit in it).
uint32_t ConvertKrvInfoFrame(std::span<const uint8_t> source, ZIDERO_EXT_INFO& out);

