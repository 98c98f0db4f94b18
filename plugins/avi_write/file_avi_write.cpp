/*
 * Turns the recorder's parameter blocks and frames into calls of a library picked by the type
 * given at construction, and maps the library's zero for success to 1 and other results to 0.
 * OpenFile must come first, because the parameter, header and frame calls refuse to work without
 * its handle. Each stream's frames reach the library only after its parameter block was accepted.
 * CloseFile completes the file and gives up the handle, so a handle still set in the destructor
 * marks an abandoned one.
 */
#include "plugins/avi_write/file_avi_write.h"

#include <cstring>

#include "media_source/writer_params.h"

namespace {

constexpr int kAviRate16Block = 84;
constexpr int kAviRate32Block = 164;

}  // namespace

CFileAviWrite::CFileAviWrite(int type) : m_type(type), m_library(LoadAviroLibrary(type)) {}

CFileAviWrite::~CFileAviWrite() {
    // A set handle implies a loaded library, since OpenFile sets it only when m_library is not
    // null; the calls below rely on that.
    if (m_handle == nullptr) return;
    // Abandoned: the library removes what it wrote.
    m_library->writeHeader(m_handle, nullptr, 0);
    m_library->writeClose(m_handle);
}

int CFileAviWrite::BeginWrite() { return 1; }

int CFileAviWrite::OpenFile(const char* path) {
    if (path == nullptr || m_library == nullptr || m_handle != nullptr) return 0;
    m_handle = m_library->writeOpen(path);
    if (m_handle == nullptr) return 0;
    // Without its index the new file is abandoned as in the destructor; clearing the handle keeps
    // it from being closed twice and lets OpenFile be called again.
    if (m_library->writeIndex(m_handle, 1) != 0) {
        m_library->writeHeader(m_handle, nullptr, 0);
        m_library->writeClose(m_handle);
        m_handle = nullptr;
        return 0;
    }
    return 1;
}

int CFileAviWrite::SetVideoParam(const void* block, uint32_t size) {
    if (block == nullptr || size != sizeof(AviVideoBlock) || m_handle == nullptr) return 0;
    AviVideoBlock video;
    memcpy(&video, block, sizeof video);
    // The terminating zero is forced on the local copy, so an unterminated codec name cannot run
    // on and the caller's block stays unchanged.
    video.codec[sizeof video.codec - 1] = '\0';
    if (m_library->writeVideo(m_handle, video.width, video.height, video.frameRate, video.codec) != 0) return 0;
    m_videoDescribed = true;
    return 1;
}

int CFileAviWrite::SetAudioParam(const void* block, uint32_t size) {
    if (block == nullptr || size != sizeof(AviAudioBlock) || m_handle == nullptr) return 0;
    AviAudioBlock audio;
    memcpy(&audio, block, sizeof audio);
    if (m_library->writeAudio(m_handle, audio.channels, audio.sampleRate, audio.bitsPerSample, audio.formatTag,
                              audio.rateValue) != 0)
        return 0;
    m_audioDescribed = true;
    return 1;
}

int CFileAviWrite::WriteHeadParam(const void* head, uint32_t length) {
    if (head == nullptr || m_handle == nullptr) return 0;
    return m_library->writeHeader(m_handle, head, length) == 0 ? 1 : 0;
}

// WriteFrame has checked the handle before calling; the single pts fills both time arguments of
// the library call.
int CFileAviWrite::Put(const uint8_t* data, uint32_t size, int kind, int key, uint64_t pts) {
    return m_library->writeFrame(m_handle, data, size, kind, key, pts, pts) == 0 ? 1 : 0;
}

int CFileAviWrite::WriteFrame(const ZIDERO_FRAME* frame, int audioRate, int blockSize, int32_t) {
    if (m_handle == nullptr || frame == nullptr || (frame->data == nullptr && frame->size != 0)) return 0;
    switch (frame->type) {
        case ZIDERO_FRAME_KEY_VIDEO:
        case ZIDERO_FRAME_VIDEO:
            // Passing over counts as success, so a caller does not take an undescribed stream for
            // a write error.
            if (!m_videoDescribed) return 1;
            return Put(frame->data, frame->size, kAviFrameVideo, frame->type == ZIDERO_FRAME_KEY_VIDEO, frame->pts);
        case ZIDERO_FRAME_AUDIO: {
            if (!m_audioDescribed) return 1;
            const int block = audioRate == 16 ? kAviRate16Block : audioRate == 32 ? kAviRate32Block : blockSize;
            if (m_type == kAviroNormalType || block <= 0)
                return Put(frame->data, frame->size, kAviFrameAudio, 0, frame->pts);
            // For rate 16 a 200-byte frame goes out as blocks at 0 and 84, and the last 32 bytes
            // are left. `at` never exceeds the size, so the unsigned subtraction cannot wrap. The
            // blocks share the frame's pts.
            const uint32_t step = static_cast<uint32_t>(block);
            // A remainder shorter than a block is dropped.
            for (uint32_t at = 0; frame->size - at >= step; at += step)
                if (Put(frame->data + at, step, kAviFrameAudio, 0, frame->pts) == 0) return 0;
            return 1;
        }
        default:
            return Put(frame->data, frame->size, kAviFrameInfo, 0, frame->pts);
    }
}

int CFileAviWrite::CloseFile() {
    if (m_handle == nullptr) return 1;
    const int result = m_library->writeClose(m_handle);
    // Cleared even when closing failed, so neither a second CloseFile nor the destructor uses the
    // handle again.
    m_handle = nullptr;
    return result == 0 ? 1 : 0;
}

int CFileAviWrite::IsAviWriter() { return 1; }

int CFileAviWrite::IsNormalAvi() { return m_type == kAviroNormalType ? 1 : 0; }
