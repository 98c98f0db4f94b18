// Row copies between buffers of different pitches.
#pragma once

#include <cstdint>

namespace pixmora {

// Copies min(dstPitch, srcPitch) bytes of each of `rows` rows and sets the
// rest of a longer destination row to 0; equal pitches copy in one piece.
void CopyRows(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t rows) noexcept;

} // namespace pixmora
