/*
 * Turns a decoded picture into an image by running one job through the stages in order, the image
 * coming from a pool so that buffers are reused. A stage that returns false ends the run, and the
 * caller gets a null image.
 */
#include "outside/zentho/picture_renderer.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace zentho {

namespace {

class ScaleStage final : public RenderStage {
public:
    bool Run(RenderJob& job) override { return scaler_.Scale(job.planes, job.image, job.scaleFlags); }

private:
    PictureScaler scaler_;
};

class DisplayStage final : public RenderStage {
public:
    bool Run(RenderJob& job) override {
        if (job.display && *job.display) {
            QPainter painter(&job.image);
            (*job.display)(painter, job.image.width(), job.image.height());
        }
        return true;
    }
};

}  // namespace

PictureRenderer::PictureRenderer() {
    stages_.push_back(std::make_unique<ScaleStage>());
    // Must follow scaling, which would otherwise overwrite what the callback painted.
    stages_.push_back(std::make_unique<DisplayStage>());
}

PictureRenderer::~PictureRenderer() = default;

QImage PictureRenderer::Render(const AVFrame& picture, QSize target, const DisplayHook& display, bool fast) {
    if (target.isEmpty()) return QImage();
    RenderJob job;
    job.planes = PicturePlanes::Of(picture);
    job.scaleFlags = fast ? SWS_FAST_BILINEAR : SWS_BICUBIC;
    job.display = &display;
    job.image = pool_.Take(target, RenderFormat());
    if (job.image.isNull()) return QImage();
    bool shown = true;
    for (const std::unique_ptr<RenderStage>& stage : stages_) {
        shown = stage->Run(job);
        if (!shown) break;
    }
    // Runs after a failed stage too, so the image goes back to the pool whatever the outcome.
    pool_.Return(job.image);
    return shown ? job.image : QImage();
}

}  // namespace zentho
