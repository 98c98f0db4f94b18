/*
 * Applies a channel's colour tables to a picture on its way to scaling. Run maps the luma plane,
 * the two chroma planes or both into the stage's own buffers and redirects the job's pointers and
 * strides to them. Planes whose table changes nothing keep pointing at the decoded picture. The
 * job's new pointers hold only until the next Run, which writes the same buffers again.
 */
#include "outside/zentho/media/colour_stage.h"

#include <cstddef>

extern "C" {
#include <libavutil/common.h>
#include <libavutil/pixdesc.h>
}

namespace zentho {

namespace {

// Rows and planes start on 64-byte boundaries, as swscale's fast paths want.
constexpr int kPlaneAlign = 64;

// Rounds up to the next multiple of 64: a width of 720 gives 768, while 704 stays 704.
int AlignedStride(int width) { return (width + kPlaneAlign - 1) / kPlaneAlign * kPlaneAlign; }

uint8_t* AlignedPlane(std::vector<uint8_t>& buffer, int stride, int rows) {
    // The 64 spare bytes leave room to move the start forward to a boundary, by 63 bytes at most.
    buffer.resize(static_cast<std::size_t>(stride) * rows + kPlaneAlign);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    // An address 16 past a boundary moves on by 48. The outer remainder turns a step of 64 into 0
    // when the buffer is already aligned.
    return buffer.data() + (kPlaneAlign - address % kPlaneAlign) % kPlaneAlign;
}

// Planar 8-bit Y, U, V: what the tables apply to.
bool PlanarYuv8(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    return desc && desc->nb_components >= 3 && (desc->flags & AV_PIX_FMT_FLAG_PLANAR) &&
           !(desc->flags & AV_PIX_FMT_FLAG_RGB) && desc->comp[0].depth == 8 && desc->comp[1].plane == 1 &&
           desc->comp[2].plane == 2;
}

}  // namespace

bool ColourStage::Run(RenderJob& job) {
    // A picture in another layout passes through unadjusted, and the result is still true.
    if (!job.adjust || !job.adjust->colour || !PlanarYuv8(job.planes.format)) return true;
    const ColourTables& tables = *job.adjust->colour;
    PicturePlanes& planes = job.planes;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(planes.format);
    // Chroma sizes round up, so a 4:2:0 picture 5 pixels wide has 3 chroma samples a row; rounding
    // down would leave the last column unmapped.
    const int chromaWidth = AV_CEIL_RSHIFT(planes.width, desc->log2_chroma_w);
    const int chromaHeight = AV_CEIL_RSHIFT(planes.height, desc->log2_chroma_h);
    if (!tables.LumaUnchanged()) {
        const int lumaStride = AlignedStride(planes.width);
        uint8_t* luma = AlignedPlane(luma_, lumaStride, planes.height);
        tables.MapLuma(planes.data[0], planes.linesize[0], luma, lumaStride, planes.width, planes.height);
        planes.data[0] = luma;
        planes.linesize[0] = lumaStride;
    }
    // Hue mixes U and V, so both planes are mapped and replaced together, each into a buffer of
    // its own.
    if (!tables.ChromaUnchanged()) {
        const int chromaStride = AlignedStride(chromaWidth);
        uint8_t* chromaU = AlignedPlane(chromaU_, chromaStride, chromaHeight);
        uint8_t* chromaV = AlignedPlane(chromaV_, chromaStride, chromaHeight);
        tables.MapChroma(planes.data[1], planes.data[2], planes.linesize[1], planes.linesize[2], chromaU, chromaV,
                         chromaStride, chromaWidth, chromaHeight);
        planes.data[1] = chromaU;
        planes.data[2] = chromaV;
        planes.linesize[1] = chromaStride;
        planes.linesize[2] = chromaStride;
    }
    return true;
}

}  // namespace zentho
