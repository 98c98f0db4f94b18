// What a channel's pictures are adjusted by: the zoom rectangle, the colour
// tables, the mirror and the texts on the picture. A session publishes a new
// immutable value per change; a pipeline takes one per picture, so no picture
// mixes two settings and no lock is held while rendering.
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "outside/zentho/media/colour_tables.h"
#include "platform/core/win_types.h"

namespace zentho {

// The text id of the watermark marker, which callers cannot set.
inline constexpr int kWatermarkTextId = 100;

// One text on the picture. `left`, `top` are source pixels: from the
// top-left corner (`fromBottom` false), or `top` measured up from the bottom
// edge to the text's bottom edge; `fromRight` measures `left` from the right
// edge to the text's right edge instead.
struct TextOverlay {
    int id = 0;
    QString text;
    int left = 0;
    int top = 0;
    bool fromBottom = false;
    bool fromRight = false;
    COLORREF colour = 0;
};

struct PictureAdjustments {
    std::optional<RECT> crop;  // in source pixels as seen, right/bottom exclusive
    bool mirror = false;
    std::shared_ptr<const ColourTables> colour;  // null: as decoded
    std::vector<TextOverlay> texts;              // in id order
};

}  // namespace zentho
