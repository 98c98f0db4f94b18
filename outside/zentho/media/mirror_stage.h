// The horizontal mirror, in place on the rendered image, after the display
// callback has drawn (the caller mirrors its own drawing) and before texts.
#pragma once

#include <QImage>

#include "outside/zentho/media/picture_renderer.h"

namespace zentho {

// Reverses every row of a 32- or 16-bit image in place; other depths are
// left alone.
void MirrorRowsInPlace(QImage& image);

class MirrorStage final : public RenderStage {
public:
    bool Run(RenderJob& job) override;
};

}  // namespace zentho
