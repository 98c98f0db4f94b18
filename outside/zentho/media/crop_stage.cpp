/*
 * Narrows a picture to the channel's crop rectangle by moving its plane pointers and shrinking its
 * size. Run first turns a rectangle drawn on a mirrored picture back into picture coordinates,
 * then has ClampCrop fit it to this picture and its chroma grid. A missing rectangle, an
 * unsuitable format or an empty result leaves the job as it was and still returns true.
 */
#include "outside/zentho/media/crop_stage.h"

#include <algorithm>
#include <cstddef>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace zentho {

namespace {

LONG AlignDown(LONG value, int shift) { return value >> shift << shift; }
// With a shift of 1, 5 becomes 6 and 6 stays 6.
LONG AlignUp(LONG value, int shift) { return AlignDown(value + (LONG{1} << shift) - 1, shift); }

}  // namespace

std::optional<RECT> ClampCrop(const RECT& rect, int width, int height, int alignShiftX, int alignShiftY) {
    RECT clamped;
    clamped.left = AlignDown(std::clamp<LONG>(rect.left, 0, width), alignShiftX);
    clamped.top = AlignDown(std::clamp<LONG>(rect.top, 0, height), alignShiftY);
    // Aligning can push the edge past the picture, so it is limited again: on a width of 5, a
    // right edge of 5 rounds to 6 and comes back to 5.
    clamped.right = std::min<LONG>(AlignUp(std::clamp<LONG>(rect.right, 0, width), alignShiftX), width);
    clamped.bottom = std::min<LONG>(AlignUp(std::clamp<LONG>(rect.bottom, 0, height), alignShiftY), height);
    if (clamped.right <= clamped.left || clamped.bottom <= clamped.top) return std::nullopt;
    return clamped;
}

RECT MirroredRect(const RECT& rect, int width) {
    RECT mirrored = rect;
    // The edges swap roles: on a width of 100, 10 to 30 becomes 70 to 90, so left stays below
    // right.
    mirrored.left = width - rect.right;
    mirrored.right = width - rect.left;
    return mirrored;
}

bool CropStage::Run(RenderJob& job) {
    if (!job.cropping || !job.adjust || !job.adjust->crop) return true;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(job.planes.format);
    // Pointer arithmetic needs planes of whole bytes per sample.
    if (!desc || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) || desc->comp[0].step != 1 || desc->comp[0].depth > 8)
        return true;
    RECT seen = *job.adjust->crop;
    if (job.adjust->mirror) seen = MirroredRect(seen, job.planes.width);
    const std::optional<RECT> rect =
        ClampCrop(seen, job.planes.width, job.planes.height, desc->log2_chroma_w, desc->log2_chroma_h);
    if (!rect) return true;
    for (std::size_t i = 0; i < job.planes.data.size(); ++i) {
        if (!job.planes.data[i]) continue;
        // Planes 1 and 2 use the chroma shifts; any other plane moves by full picture coordinates.
        // The left and top edges are already aligned, so the shift loses nothing: a left edge of
        // 10 becomes 5.
        const bool chroma = i == 1 || i == 2;
        const LONG x = chroma ? rect->left >> desc->log2_chroma_w : rect->left;
        const LONG y = chroma ? rect->top >> desc->log2_chroma_h : rect->top;
        job.planes.data[i] += static_cast<std::ptrdiff_t>(y) * job.planes.linesize[i] + x;
    }
    // Only the size shrinks. The line sizes stay, as each row still steps over the full width of
    // the decoded picture.
    job.planes.width = rect->right - rect->left;
    job.planes.height = rect->bottom - rect->top;
    return true;
}

}  // namespace zentho
