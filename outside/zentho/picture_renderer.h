// Rendering one decoded picture for a video sink, as an ordered list of
// stages that each work on the same job: today scaling to the sink's size and
// format, then the display callback. Stages that act on the planes before
// scaling or on the image after the display callback take their place in
// the list without any change to the callers.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

#include "outside/zentho/picture_scaler.h"

namespace zentho {

using DisplayHook = std::function<void(QPainter& painter, int width, int height)>;

// What the stages pass on: the planes to scale and the image, of the
// target size and format and held by no one else, that they are drawn into.
struct RenderJob {
    PicturePlanes planes;
    int scaleFlags = 0;
    const DisplayHook* display = nullptr;
    QImage image;
};

class RenderStage {
public:
    virtual ~RenderStage() = default;
    // False when nothing can be shown: the job ends with a null image.
    virtual bool Run(RenderJob& job) = 0;
};

// One per channel, used by one thread at a time.
class PictureRenderer {
public:
    PictureRenderer();
    ~PictureRenderer();
    PictureRenderer(const PictureRenderer&) = delete;
    PictureRenderer& operator=(const PictureRenderer&) = delete;

    // `picture` at `target` size in RenderFormat(), `display` (when set)
    // having drawn on it with a painter; fast bilinear scaling when `fast`,
    // else bicubic. A null image when `target` is empty or swscale fails.
    // The image shares its buffer with the renderer's pool, which draws into
    // it again only once every other holder has let it go.
    QImage Render(const AVFrame& picture, QSize target, const DisplayHook& display, bool fast = true);

private:
    ImagePool pool_;
    std::vector<std::unique_ptr<RenderStage>> stages_;
};

}  // namespace zentho
