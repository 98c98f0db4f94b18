// Rendering one decoded picture for a video sink, as an ordered list of
// stages that each work on the same job: the zoom rectangle and the colour
// tables on the planes, scaling to the sink's size and format, the display
// callback, then the mirror and the texts on the image.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

#include "outside/zentho/media/picture_scaler.h"
#include "outside/zentho/media/picture_adjustments.h"

namespace zentho {

using DisplayHook = std::function<void(QPainter& painter, int width, int height)>;

// What the stages pass on: the planes to scale and the image, of the
// target size and format and held by no one else, that they are drawn into.
struct RenderJob {
    PicturePlanes planes;
    QSize source;  // of the whole decoded picture, whatever the crop
    int scaleFlags = 0;
    const DisplayHook* display = nullptr;
    const PictureAdjustments* adjust = nullptr;  // null: none
    bool cropping = true;                        // snapshots show the whole picture
    const std::vector<TextOverlay>* moreTexts = nullptr;  // drawn after the channel's own
    QImage image;
};

struct RenderRequest {
    QSize target;
    QImage::Format format = QImage::Format_RGB32;
    bool fast = true;  // fast bilinear scaling, else bicubic
    const DisplayHook* display = nullptr;
    const PictureAdjustments* adjust = nullptr;
    bool cropping = true;
    const std::vector<TextOverlay>* moreTexts = nullptr;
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
    // The same with adjustments, in the request's format.
    QImage Render(const AVFrame& picture, const RenderRequest& request);

private:
    ImagePool pool_;
    std::vector<std::unique_ptr<RenderStage>> stages_;
};

}  // namespace zentho
