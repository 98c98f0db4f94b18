#include "bench/video_wall_bench/wall_view_sizes.h"

#include <QWidget>

#include <array>
#include <memory>

#include "workspace/arrange_window.h"
#include "workspace/wnd_video.h"

namespace wallbench {
namespace {

// The wall's picture rectangle: its client area inset by 2 pixels, less the
// control bar's 71 pixels at the bottom.
constexpr RECT kWallPictureRect{2, 2, kWallWidth - 2, kWallHeight - 2 - 71};
constexpr int kSixteenCellMode = 40;

}  // namespace

std::vector<QSize> WallViewSizes(int pictureWidth, int pictureHeight) {
    QWidget wall;
    wall.resize(kWallWidth, kWallHeight);
    std::array<std::unique_ptr<CWndVideo>, 16> cells;
    CArrangeWindow arrange;
    for (int i = 0; i < 16; ++i) {
        cells[static_cast<size_t>(i)] = std::make_unique<CWndVideo>(i, nullptr, &wall);
        arrange.AddWindow(cells[static_cast<size_t>(i)].get(), false);
    }
    arrange.Arrange(kWallPictureRect, kSixteenCellMode, CArrangeWindow::kShow, true, false, 0, 0);
    std::vector<QSize> sizes;
    for (const auto& cell : cells) {
        cell->SetSourceSize(pictureWidth, pictureHeight);
        sizes.push_back(cell->View()->size());
    }
    return sizes;
}

}  // namespace wallbench
