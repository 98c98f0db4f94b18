// Texts on the picture, drawn last (after mirroring, so never mirrored):
// one line each, plain text, in its colour with a dark outline, of a height
// that follows the image (an eighteenth, at least 9 px), at its place scaled
// from source pixels with the whole picture (a zoom moves no text). Each
// text is rendered once per (text, colour, height) into a cached image that
// is drawn onto every picture.
#pragma once

#include <QImage>
#include <QString>

#include <map>
#include <tuple>
#include <vector>

#include "outside/zentho/media/picture_adjustments.h"
#include "outside/zentho/media/picture_renderer.h"

namespace zentho {

// The pixel height of texts on an image `imageHeight` lines tall.
int OverlayTextHeight(int imageHeight);

class OsdStage final : public RenderStage {
public:
    bool Run(RenderJob& job) override;

private:
    const QImage& Rendered(const TextOverlay& overlay, int height);
    void Draw(RenderJob& job, const std::vector<TextOverlay>& texts);

    std::map<std::tuple<QString, COLORREF, int>, QImage> cache_;
};

}  // namespace zentho
