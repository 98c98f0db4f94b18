// The sizes of the drawing surfaces the wall gives the engine for the D1
// group in its 16-cell layout, laid out by the wall's own cells and arranger
// in the wall's picture rectangle. GUI thread.
#pragma once

#include <QSize>

#include <vector>

namespace wallbench {

inline constexpr int kWallWidth = 1920;
inline constexpr int kWallHeight = 1080;

// Sixteen sizes, cell 0 first, for pictures of width x height.
std::vector<QSize> WallViewSizes(int pictureWidth, int pictureHeight);

}  // namespace wallbench
