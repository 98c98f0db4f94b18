// The colour adjustment before scaling: the planes (already cropped) go
// through the channel's colour tables into buffers of the renderer's own,
// reused from picture to picture, and the job points at those. The decoded
// picture, which snapshots share, is never written.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/zentho/media/picture_renderer.h"

namespace zentho {

class ColourStage final : public RenderStage {
public:
    bool Run(RenderJob& job) override;

private:
    std::vector<uint8_t> luma_;
    std::vector<uint8_t> chromaU_;
    std::vector<uint8_t> chromaV_;
};

}  // namespace zentho
