/*
 * Hands out the audio of a WAV recording in fixed-size pieces read straight from a file
 * descriptor, which is -1 while nothing is open. OpenFile reads the header and so leaves the
 * position at the first audio byte, from where ReadFrame carries on. The two seeks only move that
 * position. Reading, seeking and closing hold m_lock because they share the descriptor.
 */
#include "plugins/multi/file_wav.h"

#include <unistd.h>

#include <cstring>

#include "platform/core/byte_reader.h"
#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"
#include "plugins/multi/avsrc_multi.h"
#include "plugins/multi/recording_name.h"

namespace {

constexpr size_t kHeaderBytes = 44;
// The RIFF length leaves out its own four bytes and the four-byte tag before it, hence 44 - 8 =
// 36.
constexpr uint32_t kRiffHeadAfterLength = 36;  // header bytes the RIFF length counts
// A RIFF length of 52,036 leaves 52,000 audio bytes, which makes 10,000 ms. One frame is 208 /
// 5200 = 0.04 s.
constexpr uint64_t kDataBytesPerSecond = 5200;
constexpr size_t kFrameBytes = 208;  // 40 ms
constexpr size_t kBufferBytes = 512000;

// Reads until `size` bytes or the end; the count read, or -1 on an error.
ssize_t ReadFully(int fd, uint8_t* out, size_t size) {
    const core::ReadCount got = core::ReadExactly(fd, out, size);
    // An error after some bytes still returns those bytes; -1 means that nothing was read.
    return got.failed && got.bytes == 0 ? -1 : static_cast<ssize_t>(got.bytes);
}

}  // namespace

CFileWav::CFileWav() : m_buffer(kBufferBytes, 0) {
    m_waterMarkTag = kMultiWaterMarkTag;
    m_audioType = ZIDERO_AUDIO_TYPE_G726;
    m_audioExtra = 0;
}

CFileWav::~CFileWav() { CloseFile(); }

int CFileWav::OpenFile(const char* path, int, const ZIDERO_KEY*, int, int) {
    // An open reader refuses a second file, as overwriting m_fd would lose the open descriptor.
    if (path == nullptr || m_fd >= 0) return 1;
    m_fd = core::OpenRegularFile(path);
    if (m_fd < 0) return 1;
    if (ReadFully(m_fd, m_header, sizeof m_header) <= 0) {
        CloseFile();
        return 1;
    }
    core::ByteReader header(m_header, sizeof m_header);
    uint32_t riffLength = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    header.Seek(4);
    header.ReadU32(riffLength);
    header.Seek(22);
    header.ReadU16(channels);
    // No seek is needed: the sample rate at offset 24 follows the two-byte channel count at 22.
    header.ReadU32(sampleRate);
    // A RIFF length below the header's own 36 bytes holds no audio.
    m_fileInfo.durationMs =
        riffLength < kRiffHeadAfterLength
            ? 0
            : static_cast<uint32_t>(uint64_t{riffLength - kRiffHeadAfterLength} * 1000 / kDataBytesPerSecond);
    m_fileInfo.start = SYSTEMTIME{};
    RecordingTime(path, &m_fileInfo.start);
    // Only the channel count and sample rate come from the header; the other values are fixed.
    m_waveFormat = ZIDERO_WAVE_FORMAT{1, channels, sampleRate, 16000, 2, 16, 0, 0};
    return 0;
}

int CFileWav::CloseFile() {
    CAutoLock lock(&m_lock);
    if (m_fd >= 0) close(m_fd);
    // With -1 stored, a second call closes nothing, so the destructor may follow an explicit
    // CloseFile.
    m_fd = -1;
    m_endOfFile = 0;
    return 0;
}

int CFileWav::SeekBegin() {
    CAutoLock lock(&m_lock);
    if (m_fd >= 0) lseek(m_fd, kHeaderBytes, SEEK_SET);
    return 0;
}

int CFileWav::ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock lock(&m_lock);
    const ssize_t got = m_fd < 0 ? -1 : ReadFully(m_fd, m_buffer.data(), kFrameBytes);
    if (got <= 0) {
        m_endOfFile = 1;
        return 1;
    }
    // The last frame may be shorter than 208 bytes; the end is reported by the call after it. The
    // data stays valid until the next ReadFrame overwrites the buffer.
    frame->pts = 0;
    frame->data = m_buffer.data();
    frame->size = static_cast<uint32_t>(got);
    frame->audioDetail = static_cast<uint32_t>(got);
    frame->type = ZIDERO_FRAME_AUDIO;
    m_endOfFile = 0;
    return 0;
}

int CFileWav::SeekIFrame(uint64_t us, int) {
    CAutoLock lock(&m_lock);
    // 2,700,000 us gives 2 whole seconds, so position 2 * 5200 + 44 = 10,444. A second is exactly
    // 25 frames, so the target is always on a frame boundary. A position past the end is accepted
    // here, and the next ReadFrame then reports the end.
    const uint64_t position = us / 1000000 * kDataBytesPerSecond + kHeaderBytes;
    if (m_fd < 0 || lseek(m_fd, static_cast<off_t>(position), SEEK_SET) < 0) return 1;
    return 0;
}

int CFileWav::BackwardIFrame(ZIDERO_FRAME*, ZIDERO_FRAME*) { return 1; }

int CFileWav::ForwardIFrame(ZIDERO_FRAME*, ZIDERO_FRAME*) { return 1; }
