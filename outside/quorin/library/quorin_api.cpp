// The seven exported calls over KrvReader: argument checks and the handle's
// life, nothing else.
#include <cstring>
#include <memory>

#include "outside/quorin/include/quorin.h"
#include "outside/quorin/krv_reader.h"
#include "platform/core/export.h"

// Clears *handle before the other checks, so a failed open leaves null there. On success the
// caller owns the reader and must give it back through KRV_CloseFile.
CORVANE_EXPORT int KRV_OpenFile(KrvReader** handle, const char* path, int flags) {
    if (handle == nullptr) return KRV_E_ARGUMENT;
    *handle = nullptr;
    if (path == nullptr || flags != 0) return KRV_E_ARGUMENT;
    std::unique_ptr<KrvReader> reader;
    const int result = KrvReader::Open(path, reader);
    if (result == 0) *handle = reader.release();
    return result;
}

CORVANE_EXPORT int KRV_Set_Video(KrvReader* handle, av_attr_s* attributes, int channel) {
    if (handle == nullptr || attributes == nullptr) return KRV_E_ARGUMENT;
    return handle->SetVideo(channel, *attributes);
}

CORVANE_EXPORT int KRV_ReadHeader(KrvReader* handle, void* buffer, unsigned int* size) {
    if (handle == nullptr || size == nullptr || (buffer == nullptr && *size != 0)) return KRV_E_ARGUMENT;
    const auto& header = handle->HeaderBytes();
    // A short buffer gets the beginning of the header, and *size returns the bytes copied, not the
    // bytes needed.
    const unsigned int count = *size < header.size() ? *size : static_cast<unsigned int>(header.size());
    // buffer may be null when *size is 0, and memcpy must not be given a null pointer even for no
    // bytes.
    if (count > 0) memcpy(buffer, header.data(), count);
    *size = count;
    return 0;
}

CORVANE_EXPORT int KRV_ReadFrame(KrvReader* handle, void* buffer, unsigned int* size, int* channel, int* type,
                                 uint64_t* pts, uint64_t* secondTime) {
    if (handle == nullptr || size == nullptr || channel == nullptr || type == nullptr || pts == nullptr ||
        (buffer == nullptr && *size != 0))
        return KRV_E_ARGUMENT;
    // The reader needs a place for the second time even when the caller passes null for it; the
    // local also keeps *secondTime unchanged on failure.
    uint64_t second = 0;
    const int result =
        handle->ReadFrame(static_cast<uint8_t*>(buffer), *size, *channel, *type, *pts, second);
    if (result == 0 && secondTime != nullptr) *secondTime = second;
    return result;
}

CORVANE_EXPORT int KRV_Seek_First(KrvReader* handle, int flags) {
    if (handle == nullptr || flags != 0) return KRV_E_ARGUMENT;
    handle->SeekFirst();
    return 0;
}

CORVANE_EXPORT int KRV_Seek_FirstIFrame(KrvReader* handle, int channel, uint64_t us) {
    if (handle == nullptr) return KRV_E_ARGUMENT;
    return handle->SeekFirstKeyFrame(channel, us);
}

// A null handle is reported as KRV_E_ARGUMENT rather than ignored, and a handle must not be used
// again after this call.
CORVANE_EXPORT int KRV_CloseFile(KrvReader* handle) {
    if (handle == nullptr) return KRV_E_ARGUMENT;
    delete handle;
    return 0;
}
