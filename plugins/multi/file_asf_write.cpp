/*
 * Writes one recording through an Asfex writer handle. OpenFile creates the handle, the three
 * parameter calls describe the streams and keep their numbers, WriteFrame picks the number by
 * frame type, and CloseFile ends the container and gives the handle up. A stream has to be
 * described before its frames arrive, since its number stays -1 until then.
 */
#include "plugins/multi/file_asf_write.h"

#include <cstring>
#include <vector>

#include "plugins/multi/recorder_header.h"

namespace {

// Audio block sizes by the caller's audio rate (kbit/s): a 4-byte head and
// 40 ms of G.726.
constexpr int kRate16Block = 84;
constexpr int kRate32Block = 164;

// At 32 kbit/s, 40 ms is 1280 bits or 160 bytes, and the head makes 164. Other rates use the
// caller's size unchanged.
int AudioBlockSize(int audioRate, int blockSize) {
    if (audioRate == 16) return kRate16Block;
    if (audioRate == 32) return kRate32Block;
    return blockSize;
}

}  // namespace

CFileAsfWrite::~CFileAsfWrite() {
    // Never finished: Asfex removes its temporary file.
    ASF_DestroyWriter(m_writer);
}

int CFileAsfWrite::BeginWrite() {
    if (m_writer == nullptr || ASF_BeginWriting(m_writer) != 0) return 0;
    m_begun = true;
    return 1;
}

int CFileAsfWrite::OpenFile(const char* path) {
    if (path == nullptr || m_writer != nullptr) return 0;
    if (ASF_CreateWriter(&m_writer, path) != 0 || m_writer == nullptr) {
        // The member has to be null again, because OpenFile refuses while a writer is held.
        ASF_DestroyWriter(m_writer);
        m_writer = nullptr;
        return 0;
    }
    return 1;
}

int CFileAsfWrite::SetVideoParam(const void* block, uint32_t size) {
    if (block == nullptr || size != sizeof(AsfVideoParams) || m_writer == nullptr) return 0;
    AsfVideoParams params;
    // Copied because the caller's block need not be aligned for the struct. If Asfex refuses the
    // parameters, the result is still 1 and the stream number stays as it was.
    memcpy(&params, block, sizeof params);
    int stream = -1;
    if (ASF_SetVideoStreamParams(m_writer, &stream, &params) == 0) m_videoStream = stream;
    return 1;
}

int CFileAsfWrite::SetAudioParam(const void* block, uint32_t size) {
    if (block == nullptr || size != sizeof(AsfAudioParams) || m_writer == nullptr) return 0;
    AsfAudioParams params;
    memcpy(&params, block, sizeof params);
    int stream = -1;
    if (ASF_SetAudioStreamParams(m_writer, &stream, &params) == 0) m_audioStream = stream;
    return 1;
}

int CFileAsfWrite::WriteHeadParam(const void* head, uint32_t length) {
    if (m_writer == nullptr) return 0;
    const std::vector<uint8_t> block = RecorderHeaderForCopy(static_cast<const uint8_t*>(head), head ? length : 0);
    int stream = -1;
    if (ASF_SetBinaryStreamParams(m_writer, &stream, block.data(), static_cast<uint32_t>(block.size())) != 0)
        return 0;
    m_infoStream = stream;
    return 1;
}

int CFileAsfWrite::WriteFrame(const ZIDERO_FRAME* frame, int audioRate, int blockSize, int32_t time) {
    if (m_writer == nullptr || frame == nullptr) return 0;
    const int stream = frame->type == ZIDERO_FRAME_KEY_VIDEO || frame->type == ZIDERO_FRAME_VIDEO ? m_videoStream
                       : frame->type == ZIDERO_FRAME_AUDIO                                      ? m_audioStream
                                                                                                : m_infoStream;
    // A stream that was never described has no number to write to.
    if (stream == -1) return 1;
    // Frames passed over above do not begin the container.
    if (!m_begun && !BeginWrite()) return 0;
    const int64_t timeMs = time;
    if (stream == m_videoStream) {
        const int key = frame->type == ZIDERO_FRAME_KEY_VIDEO ? 1 : 0;
        return ASF_WriteFrame(m_writer, stream, timeMs, frame->data, frame->size, key) == 0 ? 1 : 0;
    }
    if (stream == m_audioStream) {
        const int block = AudioBlockSize(audioRate, blockSize);
        if (block > 0) {
            // A remainder shorter than a block is dropped.
            const uint32_t step = static_cast<uint32_t>(block);
            // With 400 bytes and a step of 164, blocks start at 0 and 164 and the last 72 bytes
            // are left. `at` never passes the size, so the unsigned subtraction cannot wrap. Each
            // block carries the frame's time.
            for (uint32_t at = 0; frame->size - at >= step; at += step)
                if (ASF_WriteFrame(m_writer, stream, timeMs, frame->data + at, step, 0) != 0) return 0;
            return 1;
        }
    }
    return ASF_WriteFrame(m_writer, stream, timeMs, frame->data, frame->size, 0) == 0 ? 1 : 0;
}

int CFileAsfWrite::CloseFile() {
    if (m_writer == nullptr) return 1;
    // Both results are taken while the writer still exists; it is destroyed whether or not they
    // are good.
    const int ended = ASF_EndWriting(m_writer);
    const int named = ASF_Fd(m_writer);
    ASF_DestroyWriter(m_writer);
    m_writer = nullptr;
    return ended == 0 && named == 0 ? 1 : 0;
}

int CFileAsfWrite::IsAviWriter() { return 0; }
