/*
 * Builds a temporary wall at the fixed size, lays it out for all its cells, then gives each cell
 * the picture size before reading its view's size back.
 */
#include "bench/video_wall_bench/wall_view_sizes.h"

#include "workspace/wall/dlg_video.h"
#include "workspace/wall/wnd_video.h"

namespace wallbench {

std::vector<QSize> WallViewSizes(int pictureWidth, int pictureHeight) {
    CDlgVideo wall;
    wall.resize(kWallWidth, kWallHeight);
    wall.SetLayoutForChannels(CDlgVideo::kCellCount);
    std::vector<QSize> sizes;
    for (int i = 0; i < CDlgVideo::kCellCount; ++i) {
        CWndVideo* cell = wall.GetCell(i);
        cell->SetSourceSize(pictureWidth, pictureHeight);
        sizes.push_back(cell->View()->size());
    }
    return sizes;
}

}  // namespace wallbench
