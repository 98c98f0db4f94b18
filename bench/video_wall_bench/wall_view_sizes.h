// The sizes of the drawing surfaces the wall gives the engine for a group of
// sixteen channels, as a real wall of 1920 x 1080 lays them out. GUI thread,
// with the engine started.
#pragma once

#include <QSize>

#include <vector>

namespace wallbench {

inline constexpr int kWallWidth = 1920;
inline constexpr int kWallHeight = 1080;

// Sixteen sizes, cell 0 first, for pictures of width x height.
std::vector<QSize> WallViewSizes(int pictureWidth, int pictureHeight);

}  // namespace wallbench
