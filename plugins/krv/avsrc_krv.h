// Constants of the avsrc_krv module.
#pragma once

inline constexpr char kKrvWaterMarkTag[] = "KRV";
// The pattern of the .krv recordings in a folder listing.
inline constexpr char kKrvFilePattern[] = "H*-*.krv";
