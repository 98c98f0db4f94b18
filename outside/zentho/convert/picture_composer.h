// The pictures of several channels placed side by side in one picture, the
// video wall's grid: 1, 2x2, 3x3 or 4x4 cells by the channel count, each cell
// at the first channel's size unless the whole would exceed 1920x1080, then
// scaled down to fit with even sizes. Colour-adjusted channels go through
// their colour tables before they are scaled into their cell.
#pragma once

#include <array>
#include <memory>

#include "outside/zentho/media/av_pointers.h"
#include "outside/zentho/media/colour_stage.h"

struct SwsContext;

namespace zentho {

struct ComposeLayout {
    int columns = 1;  // and rows
    int cellWidth = 0;
    int cellHeight = 0;

    int Width() const { return columns * cellWidth; }
    int Height() const { return columns * cellHeight; }
};

inline constexpr int kComposeMaxWidth = 1920;
inline constexpr int kComposeMaxHeight = 1080;

// The grid of `count` channels (1..16) whose first is `width` x `height`.
ComposeLayout ComposeLayoutFor(int count, int width, int height);

class PictureComposer {
public:
    // Every cell starts black. Throws std::runtime_error when the picture
    // cannot be allocated.
    explicit PictureComposer(const ComposeLayout& layout);
    ~PictureComposer();
    PictureComposer(const PictureComposer&) = delete;
    PictureComposer& operator=(const PictureComposer&) = delete;

    const ComposeLayout& Layout() const { return layout_; }
    // Scales `picture` into `cell`, through `colour` unless null. False when
    // swscale cannot (the cell is left black).
    bool Place(int cell, const AVFrame& picture, std::shared_ptr<const ColourTables> colour);
    void Blank(int cell);
    // The composed picture. Call Writable before placing again, since an
    // encoder may still hold the last one.
    const AVFrame& Picture() const { return *picture_; }
    bool Writable();

private:
    ComposeLayout layout_;
    AVFramePtr picture_;
    std::array<SwsContext*, 16> scalers_{};
    ColourStage colour_;
};

}  // namespace zentho
