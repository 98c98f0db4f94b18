/*
 * Plays back one test recording from memory. OpenFile checks the name, header, key and frames in
 * locals and fills the members only when all of them pass, so a failed open leaves the earlier
 * state alone. From then on m_position, the index of the next frame, is the state that reads,
 * seeks and key-frame steps share, and HandOut is where frames leave. The data pointers handed out
 * lead into m_bytes, so they last until CloseFile or the next successful open.
 */
#include "tests/plugins/avsrc_test/tst_reader.h"

#include <cstring>
#include <stdexcept>

#include "media_source/key_list.h"
#include "media_source/seg_exception.h"

namespace {

constexpr char kCodec[] = "H264";

bool IsKey(const TstFrameEntry& frame) { return frame.type == ZIDERO_FRAME_KEY_VIDEO; }

}  // namespace

CTstFile::~CTstFile() { CloseFile(); }

int CTstFile::HasWaterMark() {
    CAutoLock lock(&m_lock);
    return m_header.description.hasWaterMark ? 1 : 0;
}

// The recorders' modules fill a 16-byte key and a 32-byte user.
void CTstFile::GetWaterMarkKeyUser(char* key, char* user) {
    CAutoLock lock(&m_lock);
    if (!m_header.description.hasWaterMark) return;
    // The 12-character key is padded with NULs to 15 bytes, and the 16th byte is not written. The
    // user's 32nd byte is left alone too, so a 31-byte user counts on a zeroed buffer.
    strncpy(key, kTstWaterMarkKey, 15);
    strncpy(user, m_header.description.waterMarkUser.c_str(), kTstWaterMarkUserSize - 1);
}

int CTstFile::OpenFile(const char* path, int, const ZIDERO_KEY* keys, int keyCount, int checkKey) {
    CAutoLock lock(&m_lock);
    const char* slash = strrchr(path, '/');
    TstName name;
    // A path without a slash is refused with 1, even if the name itself is valid.
    if (slash == nullptr || !ParseTstName(slash + 1, name)) return 1;
    std::vector<uint8_t> bytes;
    TstHeader header;
    size_t framesAt = 0;
    if (!ReadRecordingFile(path, bytes) || !ParseTstHeader(bytes.data(), bytes.size(), header, framesAt)) return 1;
    const TstDescription& d = header.description;
    // The throws come before the key check, so such a file throws whatever keys are given. With
    // both flags set, SegException wins.
    if (d.testFlags & kTstOpenThrowsSegException) throw SegException(kTstExceptionDetail, kTstExceptionMessage);
    if (d.testFlags & kTstOpenThrowsRuntimeError) throw std::runtime_error("the file asks its open to throw");
    // Result 2 sets a missing key apart from the other failures, which give 1. A checkKey of 0
    // opens a protected file without its key.
    if (!d.key.empty() && checkKey != 0 && !KeyListHas(keys, keyCount, d.key)) return 2;
    std::vector<TstFrameEntry> frames = IndexTstFrames(bytes.data(), bytes.size(), framesAt);
    // front() and back() below need at least one frame.
    if (frames.empty()) return 1;

    m_waveFormat = d.waveFormat;
    m_frameBytes = d.frameBytes;
    m_audioType = d.audioType;
    m_audioExtra = d.audioExtra;
    m_fileInfo.start = d.start;
    m_fileInfo.durationMs = d.durationMs;
    m_fileInfo.channel = static_cast<uint32_t>(name.channel);
    m_fileInfo.alarmFlag = name.alarm ? 1 : 0;
    m_fileInfo.firstPts = frames.front().pts;
    m_fileInfo.lastPts = frames.back().pts;
    m_hasTerminalInfo = d.hasTerminalInfo ? 1 : 0;
    m_terminalInfo = d.terminalInfo;
    m_hasIOName = d.hasIONames ? 1 : 0;
    m_ioName = d.ioNames;
    m_bytes = std::move(bytes);
    // d refers into header, so this move must stay after the last use of d.
    m_header = std::move(header);
    m_frames = std::move(frames);
    m_position = 0;
    m_endOfFile = 0;
    return 0;
}

int CTstFile::CloseFile() {
    CAutoLock lock(&m_lock);
    m_bytes.clear();
    m_frames.clear();
    m_position = 0;
    m_endOfFile = 0;
    return 0;
}

int CTstFile::SeekBegin() {
    CAutoLock lock(&m_lock);
    m_position = 0;
    m_endOfFile = 0;
    return 0;
}

int CTstFile::HandOut(size_t index, ZIDERO_FRAME* frame) {
    const TstFrameEntry& entry = m_frames[index];
    // The shift covers indexes 120 to 128; frame 129 has its own time again. The index entry keeps
    // the unshifted pts, which the seeks compare.
    const bool stray = (m_header.description.testFlags & kTstStrayRun) != 0 && index >= kTstStrayRunFirst &&
                       index < kTstStrayRunFirst + kTstStrayRunLength;
    frame->pts = stray ? entry.pts + kTstStrayRunShiftUs : entry.pts;
    frame->data = m_bytes.data() + entry.offset;
    frame->size = entry.size;
    frame->type = entry.type;
    if (entry.type == ZIDERO_FRAME_AUDIO) {
        frame->audioDetail = entry.size;
        frame->audioVariant = 0;
    }
    m_position = index + 1;
    m_endOfFile = 0;
    return 0;
}

int CTstFile::ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock lock(&m_lock);
    // The test is for equality, so only one position stops. With 10 frames, reading ends once
    // m_position is 5 and repeated reads stay there, while a seek to frame 6 reads on.
    const bool stopped = (m_header.description.testFlags & kTstReadingStopsHalfway) != 0 &&
                         m_position == m_frames.size() / 2;
    if (m_position >= m_frames.size() || stopped) {
        m_endOfFile = 1;
        return 1;
    }
    return HandOut(m_position, frame);
}

int CTstFile::SeekIFrame(uint64_t us, int) {
    CAutoLock lock(&m_lock);
    size_t first = m_frames.size();
    size_t found = m_frames.size();
    // The size of the list stands for "none found". The scan has no early exit, so the last match
    // in file order wins: with key frames at 0, 1,000,000 and 2,000,000 µs, a seek to 1,500,000
    // takes the second. Without key frames the position stays as it was.
    for (size_t i = 0; i < m_frames.size(); ++i) {
        if (!IsKey(m_frames[i])) continue;
        if (first == m_frames.size()) first = i;
        if (m_frames[i].pts <= us) found = i;
    }
    if (found == m_frames.size()) found = first;
    if (found == m_frames.size()) return 1;
    m_position = found;
    m_endOfFile = 0;
    return 0;
}

uint64_t CTstFile::SeekIFrameAndGetPts(uint64_t us) {
    CAutoLock lock(&m_lock);
    // SeekIFrame takes m_lock again, so the lock must allow the same thread to enter twice.
    if (SeekIFrame(us, 0) != 0) return 1;
    return m_frames[m_position].pts;
}

// Walks towards the end of the file, starting at m_position itself. Right after a seek it
// therefore hands out the key frame the seek landed on.
int CTstFile::BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock lock(&m_lock);
    for (size_t i = m_position; i < m_frames.size(); ++i) {
        if (IsKey(m_frames[i])) return HandOut(i, frame);
    }
    return 1;
}

// If frame 50 was the last one out, m_position is 51 and the first frame tested is 49. Below 2
// nothing lies before the last frame, and the special case keeps the unsigned subtraction from
// wrapping.
int CTstFile::ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock lock(&m_lock);
    // The last frame handed out is m_position - 1; step to a key frame before it.
    for (size_t i = m_position < 2 ? 0 : m_position - 1; i-- > 0;) {
        if (IsKey(m_frames[i])) return HandOut(i, frame);
    }
    return 1;
}

int CTstFile::HasGPS() {
    CAutoLock lock(&m_lock);
    for (const TstFrameEntry& frame : m_frames) {
        if (frame.type == ZIDERO_FRAME_INFO) return 1;
    }
    return 0;
}

void CTstFile::GetVideoParam(int* width, int* height, double* frameRate, char* codec) {
    *width = static_cast<int>(m_header.width);
    *height = static_cast<int>(m_header.height);
    *frameRate = m_header.frameRate;
    // The size includes the terminating NUL, so codec needs room for 5 bytes.
    memcpy(codec, kCodec, sizeof kCodec);
}

// The last value is derived: 16000 bytes per second give 16000 * 8 / 1000 = 128.
void CTstFile::GetAudioParam(int* value1, int* value2, int* value3, int* value4, int* value5) {
    *value1 = m_waveFormat.channels;
    *value2 = static_cast<int>(m_waveFormat.samplesPerSec);
    *value3 = m_waveFormat.bitsPerSample;
    *value4 = m_waveFormat.formatTag;
    *value5 = static_cast<int>(m_waveFormat.avgBytesPerSec * 8 / 1000);
}

void CTstFile::GetVideoHead(const uint8_t** head, uint32_t* length) {
    *head = m_header.videoHead.empty() ? nullptr : m_header.videoHead.data();
    *length = static_cast<uint32_t>(m_header.videoHead.size());
}
