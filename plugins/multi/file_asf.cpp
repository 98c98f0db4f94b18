#include "plugins/multi/file_asf.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "foundation/helpers/debug_output.h"
#include "foundation/helpers/log.h"
#include "foundation/picture_timeline/picture_timeline.h"
#include "platform/core/regular_file.h"
#include "media_source/recorder_info_block.h"
#include "plugins/multi/asf_time_base.h"
#include "plugins/multi/avsrc_multi.h"
#include "plugins/multi/recording_name.h"

namespace {

// The recorders' frame buffer; larger frames make it grow.
constexpr size_t kInitialBufferBytes = 512000;
constexpr uint8_t kStartCode[4] = {0x00, 0x00, 0x00, 0x01};
// What the reader reports for every audio frame.
constexpr uint32_t kAudioDetail = 104;
constexpr int kAudioParam4 = 69;
constexpr int kAudioParam5 = 40000;
// How many key frames back from the end, and how many pictures at most, the
// last placed picture is found from.
constexpr int kTailKeyFrames = 4;
constexpr size_t kTailPictures = 60;
// How far the pictures may end before the header's length and still be
// counted its way.
constexpr uint32_t kMostShortOfToldMs = 1000;

// A container time (µs, preroll included) as the recorders count a length.
uint32_t CountedMs(uint64_t containerUs) {
    return RecordingDurationMs(0, 0, static_cast<int>(std::min<uint64_t>(containerUs / 1'000'000, INT32_MAX)));
}

// The latest container time (ms) of any frame of the file.
uint64_t LatestTimeMs(const char* path) {
    AsfReader* probe = nullptr;
    if (ASF_CreateReader(&probe, path) != 0 || probe == nullptr) return 0;
    uint64_t latestMs = 0;
    AsfFrame frame{};
    while (ASF_ReadFrame(probe, &frame) == 0) {
        latestMs = std::max(latestMs, frame.timeMs);
        ASF_FreeFrame(&frame);
    }
    ASF_DestroyReader(probe);
    return latestMs;
}

// The length of a recording whose header tells `toldMs` and whose last
// placed picture ends at `placedEndUs` (container time). The header's
// length reaches the latest time, a stray one too (a picture's or a sound
// frame's): counted the same way up to the last placed picture, the shorter
// stands. Where the pictures end more than a second before it and no frame
// reaches it, the file was cut short: it lasts what can be read.
uint32_t LengthMs(const char* path, uint32_t toldMs, uint64_t placedEndUs) {
    const uint32_t placedMs = CountedMs(placedEndUs);
    if (placedMs + kMostShortOfToldMs >= toldMs) return std::min(placedMs, toldMs);
    if (CountedMs(LatestTimeMs(path) * 1000) + kMostShortOfToldMs >= toldMs) return placedMs;
    const uint64_t readableUs = placedEndUs - std::min(placedEndUs, kRecorderPrerollMs * 1000);
    const auto readableMs = static_cast<uint32_t>(std::min<uint64_t>((readableUs + 999) / 1000, UINT32_MAX));
    CLog::Write(CLog::GetInstance(), 2, "%s: the pictures end at %u ms, before the %u ms the header tells", path,
                readableMs, toldMs);
    return readableMs;
}

// The ASF library keeps no log: why it refused a file is told here.
void LogRefusal(const char* path, int code, int systemError) {
    std::string reason;
    if (code == ASF_E_OPEN)
        reason = core::OpenFailureReason(path, systemError);
    else if (code == ASF_E_READ)
        reason = std::string("cannot be read: ") + strerror(systemError);
    else if (code == ASF_E_FORMAT)
        reason = "not a readable ASF file";
    else if (code == ASF_E_ENCRYPTED)
        reason = "its content is encrypted";
    else
        reason = "ASF error " + std::to_string(code);
    CLog::Write(CLog::GetInstance(), 2, "CFileAsf: %s refused: %s", path, reason.c_str());
}

}  // namespace

CFileAsf::CFileAsf() : m_buffer(kInitialBufferBytes, 0) { m_waterMarkTag = kMultiWaterMarkTag; }

CFileAsf::~CFileAsf() { CloseFile(); }

int CFileAsf::OpenFile(const char* path, int, const ZIDERO_KEY* keys, int keyCount, int checkKey) {
    if (path == nullptr || m_reader != nullptr) return 1;
    if (const int opened = ASF_CreateReader(&m_reader, path); opened != 0 || m_reader == nullptr) {
        LogRefusal(path, opened, errno);
        m_reader = nullptr;
        return 1;
    }
    // A second reader finds the first frame, so the main one stays at the start.
    AsfReader* probe = nullptr;
    AsfFrame first{};
    const bool hasFirstFrame = ASF_CreateReader(&probe, path) == 0 && probe != nullptr &&
                               ASF_ReadFrame(probe, &first) == 0;
    if (hasFirstFrame) m_fileInfo.firstPts = PtsFromContainerTime(first.timeMs);
    ASF_FreeFrame(&first);
    std::optional<uint64_t> placedEndUs;
    if (hasFirstFrame) placedEndUs = PlacedEndUs(probe, first);
    ASF_DestroyReader(probe);
    if (!hasFirstFrame) {
        CLog::Write(CLog::GetInstance(), 2, "CFileAsf: %s refused: it holds no frame", path);
        ASF_DestroyReader(m_reader);
        m_reader = nullptr;
        return 1;
    }

    ASF_ReadFileInfo(m_reader, &m_info);
    // Another program's ASF under a recorder's name: without the recorder's
    // header block its pictures and audio cannot be handed out as ours.
    if (m_info.headerBlock == nullptr || m_info.headerLength == 0) {
        CLog::Write(CLog::GetInstance(), 2, "no recorder header block, not opened: %s", path);
        ASF_DestroyReader(m_reader);
        m_reader = nullptr;
        return 1;
    }
    const uint32_t toldMs = RecordingDurationMs(m_info.durationHours, m_info.durationMinutes, m_info.durationSeconds);
    m_fileInfo.durationMs = placedEndUs ? LengthMs(path, toldMs, *placedEndUs) : toldMs;
    int result = 0;
    ReadHeaderBlock(path, keys, keyCount, checkKey, result);
    int type = 0;
    if (RecordingType(path, &type)) m_fileInfo.recordType = static_cast<uint32_t>(type);
    return result;
}

void CFileAsf::ReadHeaderBlock(const char* path, const ZIDERO_KEY* keys, int keyCount, int checkKey, int& result) {
    const RecorderHeader header =
        ParseRecorderHeader(m_info.headerBlock, m_info.headerLength, DeviceTextLayoutOf(RecordingName(path)));
    if (!header.hasDeviceTexts) return;
    m_hasTerminalInfo = 1;
    m_terminalInfo = header.terminal;
    if (header.hasStartTime) {
        m_fileInfo.start = header.start;
    } else {
        m_fileInfo.start = SYSTEMTIME{};
        RecordingTime(path, &m_fileInfo.start);
    }
    if (header.hasInputNames) {
        m_hasIOName = 1;
        m_ioName = header.ioNames;
    }
    if (header.hasKeyBlock) {
        m_keyFramesScrambled = 1;
        m_keyBlock = header.key;
        m_keyMatched = MatchRecorderKey(m_keyBlock, keys, keyCount, m_matchedKey) ? 1 : 0;
        if (!m_keyMatched && checkKey) result = 2;
    }
    m_videoHead.assign(m_info.headerBlock, m_info.headerBlock + header.videoHeadLength);
}

std::optional<uint64_t> CFileAsf::PlacedEndUs(AsfReader* probe, const AsfFrame& first) {
    AsfFileInfo info{};
    if (ASF_ReadFileInfo(probe, &info) != 0 || info.videoStream == 0) return std::nullopt;
    std::vector<uint64_t> head;
    if (first.stream == info.videoStream) head.push_back(first.timeMs * 1000);
    AsfFrame frame{};
    while (head.size() < picturetimeline::kPicturesJudged && ASF_ReadFrame(probe, &frame) == 0) {
        if (frame.stream == info.videoStream) head.push_back(frame.timeMs * 1000);
        ASF_FreeFrame(&frame);
    }
    if (head.empty()) return std::nullopt;
    // The last pictures: from a few key frames before the end.
    ASF_SeekEnd(probe);
    std::vector<uint64_t> tail;
    for (int key = 0; key < kTailKeyFrames; ++key) {
        if (ASF_BackwardIFrame(probe, &frame) != 0) break;
        ASF_FreeFrame(&frame);
    }
    size_t pictures = 0;
    std::deque<uint64_t> last;
    const auto keep = [&](const AsfFrame& read) {
        if (read.stream != info.videoStream) return;
        last.push_back(read.timeMs * 1000);
        if (last.size() > kTailPictures) last.pop_front();
    };
    // The key frame the last step gave is read again by its own time.
    if (ASF_BackwardIFrame(probe, &frame) == 0) {
        keep(frame);
        ASF_FreeFrame(&frame);
    }
    while (ASF_ReadFrame(probe, &frame) == 0) {
        keep(frame);
        ASF_FreeFrame(&frame);
    }
    tail.assign(last.begin(), last.end());
    if (tail.empty()) return std::nullopt;
    const double told = info.video.frameRate;
    const int64_t intervalUs = picturetimeline::IntervalOfRate(picturetimeline::PaceRate(told, head));
    // Times with no usable order: the length is the count of pictures.
    std::optional<size_t> count;
    if (!picturetimeline::OrderUsable(head, intervalUs)) {
        ASF_SeekFrame(probe, 0, 0, 0);
        while (ASF_ReadFrame(probe, &frame) == 0) {
            pictures += frame.stream == info.videoStream ? 1 : 0;
            ASF_FreeFrame(&frame);
        }
        count = pictures;
    }
    const auto span = picturetimeline::PlacedSpanOf(head, tail, intervalUs, count);
    if (!span) return std::nullopt;
    // A recording starts at the preroll.
    return kRecorderPrerollMs * 1000 + span->DurationUs() + static_cast<uint64_t>(intervalUs);
}

int CFileAsf::CloseFile() {
    CAutoLock lock(&m_lock);
    ASF_DestroyReader(m_reader);
    m_reader = nullptr;
    m_endOfFile = 0;
    return 0;
}

int CFileAsf::SeekBegin() {
    CAutoLock lock(&m_lock);
    if (m_reader == nullptr) return 1;
    ASF_SeekFrame(m_reader, m_info.videoStream, 0, 0);
    return 0;
}

bool CFileAsf::ConvertFrame(const AsfFrame& source, ZIDERO_FRAME* frame) {
    const uint32_t length = source.length;
    if (source.stream == m_info.infoStream) {
        ZIDERO_EXT_INFO info;
        frame->size = ParseRecorderInfoBlock(source.data, length, RecorderUnits::Inverted, info);
        memcpy(m_buffer.data(), &info, frame->size);
        frame->type = ZIDERO_FRAME_INFO;
    } else if (source.stream == m_info.videoStream) {
        if (m_buffer.size() < length) m_buffer.resize(length);
        memcpy(m_buffer.data(), source.data, length);
        // The recorders may store a length prefix where the start code goes.
        memcpy(m_buffer.data(), kStartCode, std::min<size_t>(sizeof kStartCode, length));
        if (source.keyFrame && m_keyFramesScrambled)
            UnscrambleKeyFrame(source.data, length, UsableKeyLength(m_keyBlock), m_matchedKey, m_buffer.data());
        frame->size = length;
        frame->type = source.keyFrame ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO;
    } else if (source.stream == m_info.audioStream) {
        if (m_buffer.size() < length) m_buffer.resize(length);
        memcpy(m_buffer.data(), source.data, length);
        frame->size = length;
        frame->audioDetail = kAudioDetail;
        frame->type = ZIDERO_FRAME_AUDIO;
    } else {
        return false;
    }
    frame->pts = PtsFromContainerTime(source.timeMs);
    frame->data = m_buffer.data();
    return true;
}

int CFileAsf::TakeFrame(Step step, ZIDERO_FRAME* frame) {
    CAutoLock lock(&m_lock);
    if (m_reader == nullptr) return 1;
    while (true) {
        AsfFrame source{};
        const int result = step == Step::Read       ? ASF_ReadFrame(m_reader, &source)
                           : step == Step::Backward ? ASF_BackwardIFrame(m_reader, &source)
                                                    : ASF_ForwardIFrame(m_reader, &source);
        if (result != 0) {
            if (step == Step::Read) m_endOfFile = 1;
            return 1;
        }
        const bool converted = ConvertFrame(source, frame);
        ASF_FreeFrame(&source);
        if (converted) {
            if (step == Step::Read) m_endOfFile = 0;
            return 0;
        }
        // Steps give video key frames only, so only a read meets a foreign stream.
        if (step != Step::Read) return 1;
    }
}

int CFileAsf::ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) { return TakeFrame(Step::Read, frame); }

int CFileAsf::BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) { return TakeFrame(Step::Backward, frame); }

int CFileAsf::ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) { return TakeFrame(Step::Forward, frame); }

void CFileAsf::SeekUnlocked(uint64_t us) {
    const uint64_t position = ContainerSeekTime(us, m_fileInfo.firstPts);
    DebugPrintf("CFileAsf[%p]::SeekIFrame nMinSecond:%d, pts:%" PRIu64, static_cast<void*>(this),
                static_cast<int>(position - kRecorderPrerollMs), position);
    if (m_reader != nullptr) ASF_SeekFrame(m_reader, 0, position, 0);
}

int CFileAsf::SeekIFrame(uint64_t us, int) {
    CAutoLock lock(&m_lock);
    SeekUnlocked(us);
    return 0;
}

uint64_t CFileAsf::SeekIFrameAndGetPts(uint64_t us) {
    CAutoLock lock(&m_lock);
    SeekUnlocked(us);
    if (m_reader == nullptr) return us;
    AsfFrame found{};
    if (ASF_ReadFrame(m_reader, &found) != 0) return us;
    const uint64_t pts = PtsFromContainerTime(found.timeMs);
    ASF_FreeFrame(&found);
    // The next read gives that frame again.
    SeekUnlocked(us);
    return pts;
}

void CFileAsf::GetVideoParam(int* width, int* height, double* frameRate, char* codec) {
    *width = static_cast<int>(m_info.video.width);
    *height = static_cast<int>(m_info.video.height);
    *frameRate = static_cast<double>(m_info.video.frameRate);
    snprintf(codec, ZIDERO_CODEC_TEXT_SIZE, "%s", "H264");
}

void CFileAsf::GetAudioParam(int* value1, int* value2, int* value3, int* value4, int* value5) {
    *value1 = static_cast<int>(m_info.audio.value0);
    *value2 = static_cast<int>(m_info.audio.sampleRate);
    *value3 = m_info.audio.bitsPerSample;
    *value4 = kAudioParam4;
    *value5 = kAudioParam5;
}

void CFileAsf::GetVideoHead(const uint8_t** head, uint32_t* length) {
    *head = m_videoHead.empty() ? nullptr : m_videoHead.data();
    *length = static_cast<uint32_t>(m_videoHead.size());
}
