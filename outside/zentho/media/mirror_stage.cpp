#include "outside/zentho/media/mirror_stage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zentho {

namespace {

// 16 bytes of pixels reversed with one shuffle, from both ends of the row
// at once; the middle that is left goes pixel by pixel. The shuffle with
// constant lanes is built by GCC and clang alike; GCC makes the same code of
// it as of its own __builtin_shuffle.
using MirrorVector32 = uint32_t __attribute__((vector_size(16)));
using MirrorVector16 = uint16_t __attribute__((vector_size(16)));

template <typename Pixel, typename Vector, typename Reverse>
void ReverseRowByVectors(Pixel* row, int width, Reverse reverse) {
    constexpr int kLanes = sizeof(Vector) / sizeof(Pixel);
    Pixel* left = row;
    Pixel* right = row + width;
    while (right - left >= 2 * kLanes) {
        right -= kLanes;
        Vector front;
        Vector back;
        std::memcpy(&front, left, sizeof front);
        std::memcpy(&back, right, sizeof back);
        front = reverse(front);
        back = reverse(back);
        std::memcpy(left, &back, sizeof back);
        std::memcpy(right, &front, sizeof front);
        left += kLanes;
    }
    std::reverse(left, right);
}

}  // namespace

void MirrorRowsInPlace(QImage& image) {
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        if (image.depth() == 32) {
            ReverseRowByVectors<uint32_t, MirrorVector32>(
                reinterpret_cast<uint32_t*>(image.scanLine(y)), width, [](MirrorVector32 v) {
                    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
                });
        } else if (image.depth() == 16) {
            ReverseRowByVectors<uint16_t, MirrorVector16>(
                reinterpret_cast<uint16_t*>(image.scanLine(y)), width, [](MirrorVector16 v) {
                    return __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
                });
        }
    }
}

bool MirrorStage::Run(RenderJob& job) {
    if (job.adjust && job.adjust->mirror) MirrorRowsInPlace(job.image);
    return true;
}

}  // namespace zentho
