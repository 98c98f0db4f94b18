/*
 * Collects the header fields and frames of a recording in memory and writes them out in one go at
 * CloseFile. OpenFile has to come first, since CloseFile does nothing without the descriptor it
 * creates. The data goes to the ".part" file, which takes the final name only after a complete
 * write. Here 1 means success, unlike the reader's 0.
 */
#include "tests/plugins/avsrc_test/tst_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "platform/core/fd_io.h"
#include "media_source/writer_params.h"

CTstWrite::~CTstWrite() {
    // After CloseFile the descriptor is -1, so a finished recording is left alone.
    if (m_fd < 0) return;
    close(m_fd);
    unlink(m_temporaryPath.c_str());
}

int CTstWrite::BeginWrite() { return 1; }

int CTstWrite::OpenFile(const char* path) {
    // A second open is refused while one is in progress, which keeps the first path and its
    // temporary file.
    if (m_fd >= 0) return 0;
    m_path = path;
    m_temporaryPath = m_path + ".part";
    m_fd = open(m_temporaryPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return m_fd >= 0 ? 1 : 0;
}

int CTstWrite::SetVideoParam(const void* block, uint32_t size) {
    if (block == nullptr || size != sizeof(Stream264VideoBlock)) return 0;
    Stream264VideoBlock video;
    memcpy(&video, block, sizeof video);
    const auto* bytes = static_cast<const uint8_t*>(block);
    m_header.videoBlock.assign(bytes, bytes + size);
    // The caller's width, height and frame rate: its u32 values at 0, 4 and 16.
    m_header.width = video.values[0];
    m_header.height = video.values[1];
    m_header.frameRate = video.values[4];
    return 1;
}

int CTstWrite::SetAudioParam(const void* block, uint32_t size) {
    if (block == nullptr || size != sizeof(Stream264AudioBlock)) return 0;
    const auto* bytes = static_cast<const uint8_t*>(block);
    m_header.audioBlock.assign(bytes, bytes + size);
    return 1;
}

int CTstWrite::WriteHeadParam(const void* head, uint32_t length) {
    const auto* bytes = static_cast<const uint8_t*>(head);
    // A null head is stored as an empty one, whatever length says.
    if (bytes == nullptr) length = 0;
    m_header.videoHead.assign(bytes, bytes + length);
    return 1;
}

int CTstWrite::WriteFrame(const ZIDERO_FRAME* frame, int, int, int32_t) {
    // A frame without data is still recorded, with size 0, and its pts counts for the duration.
    AppendTstFrame(m_frames, frame->type, frame->pts, frame->data, frame->data ? frame->size : 0);
    if (!m_hasFrames) m_firstPts = frame->pts;
    m_lastPts = frame->pts;
    m_hasFrames = true;
    return 1;
}

void CTstWrite::Describe(const TstDescription& description) {
    m_header.description = description;
    m_described = true;
}

int CTstWrite::CloseFile() {
    if (m_fd < 0) return 1;
    if (!m_described) {
        TstName name;
        const size_t slash = m_path.rfind('/');
        if (ParseTstName(m_path.substr(slash == std::string::npos ? 0 : slash + 1), name))
            m_header.description.start = name.time;
        // Runs from the first pts to the last: 5,000,000 to 65,000,000 µs gives 60,000 ms. Without
        // frames both are 0, and so is the duration.
        m_header.description.durationMs = static_cast<uint32_t>((m_lastPts - m_firstPts) / 1000);
    }
    // Serialized this late because the start and duration may have been filled in just above.
    std::vector<uint8_t> bytes = SerializeTstHeader(m_header);
    bytes.insert(bytes.end(), m_frames.begin(), m_frames.end());
    const bool written = core::WriteAll(m_fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    close(m_fd);
    // Makes a second CloseFile return at once and keeps the destructor from closing the descriptor
    // again.
    m_fd = -1;
    if (!written || rename(m_temporaryPath.c_str(), m_path.c_str()) != 0) unlink(m_temporaryPath.c_str());
    return 1;
}

int CTstWrite::IsAviWriter() { return 0; }

CFileWrite* CreateTstWriter(const char* path) {
    const size_t length = strlen(path);
    if (length < 4 || strcasecmp(path + length - 4, ".tst") != 0) return nullptr;
    return new CTstWrite();
}
