// The four-channel stream's colour conversion, a row at a time: B, G, R, X
// pixels to Y, Cb, Cr, X samples (JFIF, full range, 16-bit fixed point) and
// back. The fourth byte passes through unchanged.
#pragma once

#include <cstdint>

namespace imvex {

void BgrxToYccx(const uint8_t* bgrx, uint8_t* yccx, int32_t width);
// `outChannels` 4 writes B, G, R, X; 3 writes B, G, R and drops the fourth.
void YccxToBgr(const uint8_t* yccx, uint8_t* out, int32_t width, int32_t outChannels);

}  // namespace imvex
