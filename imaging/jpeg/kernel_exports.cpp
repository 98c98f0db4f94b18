// The seven kernel exports: each builds its planes, runs its kernel and gives
// 1 or 0; nothing escapes as an exception.
#include "imaging/jpeg/export_guard.h"
#include "imaging/jpeg/gaussian_filter.h"
#include "imaging/jpeg/imvex.h"
#include "imaging/jpeg/linear_filters.h"
#include "imaging/jpeg/perspective_warp.h"
#include "imaging/jpeg/resize_kernels.h"

namespace imvex {
namespace {

// The exports fix channels at 1 or 4, the two layouts the resize kernels have loops for; any count
// other than 4 would be handled as one byte per pixel.
int32_t ResizeExport(const uint8_t* src, int32_t srcPitch, int32_t srcWidth, int32_t srcHeight, uint8_t* dst,
               int32_t dstPitch, int32_t dstWidth, int32_t dstHeight, int32_t mode, int32_t channels) {
    return RunKernel([&] {
        // A plane is only a view, so building one reads no pixels. Pointers, sizes and pitches are
        // checked inside the kernel, before its first access.
        const ConstPlane in{src, srcPitch, srcWidth, srcHeight, channels};
        const Plane out{dst, dstPitch, dstWidth, dstHeight, channels};
        // Any mode other than 0, negative values included, selects the linear resize; no mode is
        // rejected.
        return mode == 0 ? ResizeNearest(in, out) : ResizeLinear(in, out);
    });
}

// Source and destination share one width and height, so the filter cannot change the picture's
// size.
int32_t GaussExport(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
              int32_t height, int32_t size, int32_t channels) {
    return RunKernel([&] {
        return GaussianFilter({src, srcPitch, width, height, channels}, {dst, dstPitch, width, height, channels},
                              size);
    });
}

}  // namespace
}  // namespace imvex

int32_t Imvex_Resize8(const uint8_t* src, int32_t srcPitch, int32_t srcWidth, int32_t srcHeight, uint8_t* dst,
                      int32_t dstPitch, int32_t dstWidth, int32_t dstHeight, int32_t mode) {
    return imvex::ResizeExport(src, srcPitch, srcWidth, srcHeight, dst, dstPitch, dstWidth, dstHeight, mode, 1);
}

int32_t Imvex_Resize32(const uint8_t* src, int32_t srcPitch, int32_t srcWidth, int32_t srcHeight, uint8_t* dst,
                       int32_t dstPitch, int32_t dstWidth, int32_t dstHeight, int32_t mode) {
    return imvex::ResizeExport(src, srcPitch, srcWidth, srcHeight, dst, dstPitch, dstWidth, dstHeight, mode, 4);
}

// `src` is the first pixel of the region, not of the buffer. With kernelSize 5 and anchor 2 the
// taps read from two pixels before each row's start to two past its end. CheckPlane does not cover
// those, so the caller must own them.
int32_t Imvex_FilterRow8(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                         int32_t height, const int32_t* kernel, int32_t kernelSize, int32_t anchor,
                         int32_t divisor) {
    return imvex::RunKernel([&] {
        // Omitted channels default to 1. The kernel's braces fill by position: taps, size, anchor,
        // divisor. The last three share a type, so a swapped pair would still compile.
        return imvex::FilterRow({src, srcPitch, width, height}, {dst, dstPitch, width, height},
                         {kernel, kernelSize, anchor, divisor});
    });
}

// The taps reach across rows here. With kernelSize 5, anchor 1 and height 10 the filter reads rows
// -3 to 10 relative to `src`, all at srcPitch.
int32_t Imvex_FilterColumn8(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                            int32_t height, const int32_t* kernel, int32_t kernelSize, int32_t anchor,
                            int32_t divisor) {
    return imvex::RunKernel([&] {
        return imvex::FilterColumn({src, srcPitch, width, height}, {dst, dstPitch, width, height},
                            {kernel, kernelSize, anchor, divisor});
    });
}

int32_t Imvex_FilterGauss8(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                           int32_t height, int32_t size) {
    return imvex::GaussExport(src, srcPitch, dst, dstPitch, width, height, size, 1);
}

int32_t Imvex_FilterGauss32(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                            int32_t height, int32_t size) {
    return imvex::GaussExport(src, srcPitch, dst, dstPitch, width, height, size, 4);
}

// Pixels outside the quad keep their old values, so the caller fills the background beforehand. A
// result of 0 from a bad plane or quad comes before any pixel is written.
int32_t Imvex_WarpPerspectiveQuad32(const uint8_t* src, int32_t srcPitch, int32_t srcWidth, int32_t srcHeight,
                                    uint8_t* dst, int32_t dstPitch, int32_t dstWidth, int32_t dstHeight,
                                    const double* quad) {
    return imvex::RunKernel([&] {
        using imvex::KernelStatus;
        // The eight doubles are read here, ahead of the kernel's own checks, so the null test has
        // to come first.
        if (quad == nullptr) return KernelStatus::NullPointer;
        // The values are x, y pairs for the source's top-left, top-right, bottom-right and
        // bottom-left corners; another order mirrors, turns or folds the picture.
        const imvex::Quad corners{{{quad[0], quad[1]}, {quad[2], quad[3]}, {quad[4], quad[5]}, {quad[6], quad[7]}}};
        return imvex::PerspectiveWarp({src, srcPitch, srcWidth, srcHeight, 4}, {dst, dstPitch, dstWidth, dstHeight, 4},
                               corners);
    });
}
