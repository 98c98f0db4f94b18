/*
 * Decodes one JPEG per call, with the decompress object, error state and scratch buffer all local
 * to it.
 */
#include "imaging/jpeg/bgr_decoder.h"

#include <vector>

#include "imaging/jpeg/stream_decoder.h"

namespace imvex {

bool DecodeToBgr(const uint8_t* jpeg, size_t size, const Plane& pixels) {
    Plane target = pixels;
    target.channels = 3;
    if (CheckPlane(target) != KernelStatus::Ok) return false;
    SilentJpegErrors errors{};
    jpeg_decompress_struct info{};
    info.err = UseSilentErrors(errors);
    std::vector<uint8_t> scratch;
    bool decoded = RunJpegGuarded(errors, [&] {
        jpeg_create_decompress(&info);
        UseScanLimit(&info, errors);
    });
    decoded = decoded && DecodeStream(&info, errors, jpeg, size, target, std::nullopt, scratch);
    // Also runs after a failed create: info starts zeroed, and libjpeg's destroy accepts an object
    // without a memory manager.
    jpeg_destroy_decompress(&info);
    return decoded;
}

}  // namespace imvex
