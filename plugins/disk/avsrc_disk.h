// What the disk module tells about itself.
#pragma once

inline constexpr char kDiskWaterMarkTag[] = "DSK";
