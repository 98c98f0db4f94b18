/*
 * Adapts the QAN_RP parser to the ZIDERO frame interface, turning parser times in milliseconds
 * into pts in microseconds counted from the file's start. OpenFile reads the file information,
 * then takes one frame to learn the first video time and rewinds; later reads and seeks convert
 * with m_fileStart and m_firstVideoTime, so both must be set first. The methods that use the
 * parser handle work under m_lock. Frames handed out point into this object's own buffers, and a
 * later read can overwrite them.
 */
#include "plugins/rec/file_dorn.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/core/clock.h"
#include "plugins/rec/rec_info_frame.h"
#include "plugins/rec/record_start_time.h"
#include "plugins/rec/record_name.h"

namespace avsrcrec {
namespace {

constexpr size_t kInitialFrameBuffer = 512000;
constexpr int kInputNames = 8;
constexpr uint64_t kUsPerMs = 1000;
constexpr uint64_t kUsPerSecond = 1000000;
// Marks the start fields the parser leaves alone when the file has no start.
constexpr int32_t kNoStart = INT32_MIN;

// Where the terminal block keeps the device texts, in the order of
// ZIDERO_TERMINAL_INFO's texts.
constexpr size_t kTerminalTextAt[4] = {0, 48, 16, 32};
// Only 12 bytes after the first text, so a first text longer than 11 characters shares bytes with
// this one.
constexpr size_t kFifthTextAt = 12;

void CopyText(char* out, size_t outSize, const char* block, size_t at) {
    // Limited by both the output, less its terminator, and the rest of the block, so a text
    // without a terminating zero is cut. `at` must not exceed QAN_RP_TERMINAL_SIZE, or the
    // unsigned subtraction wraps.
    const size_t room = std::min(outSize - 1, QAN_RP_TERMINAL_SIZE - at);
    const size_t length = strnlen(block + at, room);
    memcpy(out, block + at, length);
    out[length] = '\0';
}

}  // namespace

CFileDorn::CFileDorn() : m_frameBuffer(kInitialFrameBuffer) {}

CFileDorn::~CFileDorn() { CloseFile(); }

int CFileDorn::OpenFile(const char* path, int, const ZIDERO_KEY*, int, int) {
    CAutoLock hold(&m_lock);
    // A file that is already open stays open and untouched; the caller has to close it before
    // opening another.
    if (path == nullptr || m_parser >= 0) return 1;
    int handle = -1;
    // One more try without restarting the parser: other files stay open.
    if (QAN_RP_OpenFile(&handle, path) != 0 && QAN_RP_OpenFile(&handle, path) != 0) return 1;
    m_parser = handle;
    m_ioName.count = kInputNames;
    for (int i = 0; i < kInputNames; ++i) snprintf(m_ioName.names[i], sizeof m_ioName.names[i], "IO_%d", i + 1);
    ReadHeader(path);
    if (!LearnFirstVideoTime()) {
        // CloseFile takes m_lock again while this method holds it, so the lock must be re-entrant.
        CloseFile();
        return 1;
    }
    return 0;
}

void CFileDorn::ReadHeader(const char* path) {
    QAN_RP_FILE_INFO info{};
    info.year = kNoStart;
    char terminal[QAN_RP_TERMINAL_SIZE] = {};
    // Whatever the call leaves unfilled keeps the values set above: no start, zero duration, empty
    // texts.
    QAN_RP_ReadFileInfo(m_parser, &info, terminal);
    // Negative parts count as 0 and the sum is made in 64 bits: 1 h 2 min 3 s gives 3723 s, or
    // 3723000 ms. The cap at UINT32_MAX is reached after about 49.7 days.
    const uint64_t durationMs = (uint64_t(std::max(info.durationHours, 0)) * 3600 +
                                 uint64_t(std::max(info.durationMinutes, 0)) * 60 +
                                 uint64_t(std::max(info.durationSeconds, 0))) *
                                1000;
    m_fileInfo.durationMs = static_cast<uint32_t>(std::min<uint64_t>(durationMs, UINT32_MAX));
    m_fileInfo.start = SYSTEMTIME{};
    // Stays 0 when no start time is found, and pts then count from zero. A start before 1970 is
    // also raised to 0.
    m_fileStart = 0;
    if (RecordStartTime(info, m_fileInfo.start))
        m_fileStart = uint64_t(std::max<int64_t>(core::UnixSecondsFromUtc(m_fileInfo.start), 0)) * kUsPerSecond;
    for (size_t i = 0; i < 4; ++i)
        CopyText(m_terminalInfo.texts[i], sizeof m_terminalInfo.texts[i], terminal, kTerminalTextAt[i]);
    CopyText(m_terminalInfo.text5, sizeof m_terminalInfo.text5, terminal, kFifthTextAt);
    m_fileInfo.firstPts = m_fileStart;
    m_fileInfo.lastPts = m_fileStart + uint64_t{m_fileInfo.durationMs} * kUsPerMs;
    int alarm = 0;
    RecordNameAlarm(path, &alarm);
    m_fileInfo.alarmFlag = static_cast<uint32_t>(alarm);
    int type = 0;
    // A name without a type leaves recordType as it was.
    if (RecordNameType(path, &type)) m_fileInfo.recordType = static_cast<uint32_t>(type);
    SetWaveFormat(ZIDERO_AUDIO_TYPE_G726, 1, info.sampleRate, info.bitsPerSample);
    m_lastVideoPts = m_fileStart;
}

// The parser's open guarantees that the first frame is a video key frame:
// its time is the base of every pts, known before any seek.
bool CFileDorn::LearnFirstVideoTime() {
    void* data = nullptr;
    QAN_RP_FRAME_INFO info{};
    if (QAN_RP_GetNextFrame(m_parser, &data, &info) != 0) return false;
    // Only the time is wanted, so the frame goes straight back to the parser. The rewind below
    // makes the first ReadFrame deliver this same frame.
    QAN_RP_FreeFrame(m_parser, &data);
    m_firstVideoTime = info.timeMs;
    return QAN_RP_SeekBegin(m_parser) == 0;
}

int CFileDorn::CloseFile() {
    CAutoLock hold(&m_lock);
    if (m_parser >= 0) QAN_RP_CloseFile(m_parser);
    // -1 marks the object as closed, which makes a second call, such as the destructor's, harmless
    // to the parser.
    m_parser = -1;
    return 0;
}

int CFileDorn::SeekBegin() {
    CAutoLock hold(&m_lock);
    if (m_parser < 0 || QAN_RP_SeekBegin(m_parser) != 0) return 1;
    m_lastVideoPts = m_fileStart;
    return 0;
}

int CFileDorn::ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock hold(&m_lock);
    if (m_parser < 0 || frame == nullptr) return 1;
    // Passes the parser's own result through, while the key-frame reads reduce any failure to 1.
    return TakeFrame(QAN_RP_GetNextFrame, frame);
}

int CFileDorn::SeekIFrame(uint64_t us, int) {
    CAutoLock hold(&m_lock);
    if (m_parser < 0) return 1;
    const uint64_t endPts = m_fileInfo.lastPts;
    // Clamped to the file's range, so the subtraction below cannot wrap. With a first video time
    // of 5000, a target 2500000 us after the start becomes parser time 5000 + 2500 = 7500.
    const uint64_t target = std::min(std::max(us, m_fileStart), endPts);
    const uint64_t parserTime = m_firstVideoTime + (target - m_fileStart) / kUsPerMs;
    int result;
    // The start of the file needs no search. With a duration of 0 the clamp leaves only this case.
    if (parserTime <= m_firstVideoTime)
        result = QAN_RP_SeekBegin(m_parser);
    else
        result = QAN_RP_SeekIFrame(m_parser, static_cast<uint32_t>(parserTime),
                                   static_cast<uint32_t>(parserTime >> 32));
    if (result != 0) return 1;
    // Audio or information frames that arrive before the next video frame take the sought time as
    // their pts.
    m_lastVideoPts = target;
    return 0;
}

int CFileDorn::BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock hold(&m_lock);
    if (m_parser < 0 || frame == nullptr) return 1;
    return TakeFrame(QAN_RP_GetNextIFrame, frame) == 0 ? 0 : 1;
}

int CFileDorn::ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock hold(&m_lock);
    if (m_parser < 0 || frame == nullptr) return 1;
    return TakeFrame(QAN_RP_GetPrevIFrame, frame) == 0 ? 0 : 1;
}

void CFileDorn::GetVideoHead(const uint8_t** head, uint32_t* length) {
    *head = nullptr;
    *length = 0;
}

int CFileDorn::TakeFrame(ParserRead read, ZIDERO_FRAME* frame) {
    void* data = nullptr;
    QAN_RP_FRAME_INFO info{};
    const int result = read(m_parser, &data, &info);
    // On failure `frame` is left untouched and no parser frame is freed.
    if (result != 0) return result;
    ConvertFrame(static_cast<const uint8_t*>(data), info, frame);
    // Can be released now because ConvertFrame has copied the data.
    QAN_RP_FreeFrame(m_parser, &data);
    return 0;
}

void CFileDorn::ConvertFrame(const uint8_t* data, const QAN_RP_FRAME_INFO& info, ZIDERO_FRAME* frame) {
    // A frame larger than the buffer makes it grow: nothing is cut.
    if (info.length > m_frameBuffer.size()) m_frameBuffer.resize(info.length);
    // The buffer is overwritten by each frame and never shrinks.
    if (info.length != 0) memcpy(m_frameBuffer.data(), data, info.length);
    *frame = ZIDERO_FRAME{};
    frame->data = m_frameBuffer.data();
    frame->size = info.length;
    switch (info.type) {
        case QAN_RP_FRAME_KEY_VIDEO:
        case QAN_RP_FRAME_VIDEO: {
            // A video time before the first is held at 0 instead of wrapping. With a first time of
            // 5000, a frame at 5040 gets the file start plus 40000 us.
            const uint64_t sinceFirst = info.timeMs > m_firstVideoTime ? info.timeMs - m_firstVideoTime : 0;
            frame->pts = m_fileStart + sinceFirst * kUsPerMs;
            frame->type = info.type;
            m_lastVideoPts = frame->pts;
            break;
        }
        case QAN_RP_FRAME_AUDIO:
            frame->type = ZIDERO_FRAME_AUDIO;
            // The parser's time for audio is not used: audio takes the pts of the latest video
            // frame, or the position last sought.
            frame->pts = m_lastVideoPts;
            break;
        default:
            frame->type = ZIDERO_FRAME_INFO;
            frame->pts = m_lastVideoPts;
            // The converted information goes to a buffer of its own, since its source is still in
            // m_frameBuffer; size and data both have to be replaced to describe the converted
            // form.
            frame->size = ConvertRecInfoFrame(m_frameBuffer.data(), info.length, m_infoBuffer);
            frame->data = reinterpret_cast<uint8_t*>(&m_infoBuffer);
            break;
    }
}

}  // namespace avsrcrec
