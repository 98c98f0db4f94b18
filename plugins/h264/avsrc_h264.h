// Constants of the avsrc_h264 module.
#pragma once

inline constexpr char kH264WaterMarkTag[] = "KTB";
// The pattern of the .h264 recordings in a folder listing.
inline constexpr char kH264FilePattern[] = "*-*-*-*-*.h264";
