/*
 * Runs one decoded picture through a fixed list of stages sharing one job, and returns the
 * finished image or a null one. The first stage that returns false ends the run. The image comes
 * from a pool and goes back to it as a shared copy, so the caller and the pool hold the same
 * buffer afterwards.
 */
#include "outside/zentho/media/picture_renderer.h"

#include "outside/zentho/media/colour_stage.h"
#include "outside/zentho/media/crop_stage.h"
#include "outside/zentho/media/mirror_stage.h"
#include "outside/zentho/media/osd_stage.h"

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
        // The pointer may be null and the function behind it empty; calling an empty std::function
        // would throw.
        if (job.display && *job.display) {
            QPainter painter(&job.image);
            (*job.display)(painter, job.image.width(), job.image.height());
        }
        return true;
    }
};

}  // namespace

PictureRenderer::PictureRenderer() {
    stages_.push_back(std::make_unique<CropStage>());
    stages_.push_back(std::make_unique<ColourStage>());
    // Scaling overwrites the whole image, so stages that draw on it have to come later in the
    // list.
    stages_.push_back(std::make_unique<ScaleStage>());
    stages_.push_back(std::make_unique<DisplayStage>());
    stages_.push_back(std::make_unique<MirrorStage>());
    stages_.push_back(std::make_unique<OsdStage>());
}

PictureRenderer::~PictureRenderer() = default;

QImage PictureRenderer::Render(const AVFrame& picture, QSize target, const DisplayHook& display, bool fast) {
    RenderRequest request;
    request.target = target;
    request.format = RenderFormat();
    request.fast = fast;
    // Only the address is kept, which is enough because the job ends before this call returns.
    request.display = &display;
    return Render(picture, request);
}

QImage PictureRenderer::Render(const AVFrame& picture, const RenderRequest& request) {
    if (request.target.isEmpty()) return QImage();
    RenderJob job;
    job.planes = PicturePlanes::Of(picture);
    job.source = QSize(picture.width, picture.height);
    job.scaleFlags = request.fast ? SWS_FAST_BILINEAR : SWS_BICUBIC;
    job.display = request.display;
    job.adjust = request.adjust;
    job.cropping = request.cropping;
    job.moreTexts = request.moreTexts;
    job.image = pool_.Take(request.target, request.format);
    if (job.image.isNull()) return QImage();
    bool shown = true;
    for (const std::unique_ptr<RenderStage>& stage : stages_) {
        shown = stage->Run(job);
        if (!shown) break;
    }
    // Done after a failed stage too, so the slot that Take emptied gets its buffer back for the
    // next picture.
    pool_.Return(job.image);
    return shown ? job.image : QImage();
}

}  // namespace zentho
