/*
 * Flips the job's image left to right by reversing the pixels of each row in its own buffer, when
 * the job's adjustments ask for it; depths other than 32 and 16 bits pass unchanged.
 */
#include "outside/zentho/mirror_stage.h"

#include <algorithm>
#include <cstdint>

namespace zentho {

namespace {

template <typename Pixel>
void ReverseRows(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<Pixel*>(image.scanLine(y));
        std::reverse(row, row + image.width());
    }
}

}  // namespace

void MirrorRowsInPlace(QImage& image) {
    if (image.depth() == 32) ReverseRows<uint32_t>(image);
    else if (image.depth() == 16) ReverseRows<uint16_t>(image);
}

bool MirrorStage::Run(RenderJob& job) {
    if (job.adjust && job.adjust->mirror) MirrorRowsInPlace(job.image);
    return true;
}

}  // namespace zentho
