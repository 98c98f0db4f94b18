// Showing only a rectangle of the decoded picture: the planes are narrowed by
// pointer arithmetic before scaling, nothing is copied.
#pragma once

#include <optional>

#include "outside/zentho/media/picture_renderer.h"
#include "platform/core/win_types.h"

namespace zentho {

// `rect` clamped to a picture of `width` x `height`, its edges widened to
// multiples of 2^`alignShiftX` and 2^`alignShiftY` (whole chroma samples);
// nothing when it is empty after clamping.
std::optional<RECT> ClampCrop(const RECT& rect, int width, int height, int alignShiftX = 1, int alignShiftY = 1);

// The rectangle as seen on a mirrored picture, in the picture's own pixels.
RECT MirroredRect(const RECT& rect, int width);

// Narrows the planes to the job's crop rectangle (re-clamped per picture);
// a rectangle that is empty on this picture leaves the whole picture.
class CropStage final : public RenderStage {
public:
    bool Run(RenderJob& job) override;
};

}  // namespace zentho
