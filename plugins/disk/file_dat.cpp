/*
 * Plays one recording out of a disk set by pulling frames from the index library and converting
 * each into an interface frame. OpenFile starts the read and collects the leading parameter
 * blocks, after which the read, key-frame and seek calls work until CloseFile clears m_reader.
 * FetchMedia and SeekTo take no lock themselves, so the public methods calling them hold m_lock.
 * Two buffers take turns: the library fills m_payload, while m_spare holds what was last handed
 * out. m_lastTime, the time of the latest video or audio frame, dates information frames and
 * decides when a read has left the file's range.
 */
#include "plugins/disk/file_dat.h"

#include <algorithm>
#include <cstring>

#include "media_source/recorder_info_block.h"
#include "plugins/disk/disk_names.h"
#include "plugins/disk/disk_time.h"

namespace {

constexpr size_t kDatBufferSize = 1 << 20;
constexpr uint64_t kUsPerSecond = 1'000'000;

enum DiskFrameType : uint32_t {
    kDiskFrameVideo = 1,
    kDiskFrameAudio = 2,
    kDiskFrameInfo = 3,
    kDiskFrameVideoBlock = 4,
    kDiskFrameAudioBlock = 5,
    kDiskFrameThirdBlock = 6,
};

// Audio detail of every disk audio frame.
constexpr uint32_t kDiskAudioDetail = 104;

}  // namespace

CFileDat::CFileDat(DiskManager manager, std::string root, const _file_info_st& file)
    : m_manager(std::move(manager)),
      m_root(std::move(root)),
      m_channel(file.channel),
      m_start(file.startTime),
      m_end(file.endTime),
      m_payload(kDatBufferSize),
      m_spare(kDatBufferSize) {}

CFileDat::~CFileDat() { CloseFile(); }

int CFileDat::OpenFile(const char*, int, const ZIDERO_KEY*, int, int) {
    CAutoLock hold(&m_lock);
    m_fileInfo.channel = m_channel;
    // An end before the start gives 0 instead of a huge unsigned length; 100 to 160 seconds gives
    // 60000.
    m_fileInfo.durationMs = static_cast<uint32_t>(std::max<int64_t>(0, m_end - m_start) * 1000);
    m_fileInfo.start = TimeTToSystemTimeUtc(static_cast<uint32_t>(m_start));
    m_fileInfo.firstPts = static_cast<uint64_t>(m_start) * kUsPerSecond;
    m_fileInfo.recordType = kDiskRecordType;
    m_reader = MultiChnReadInital(1, *m_manager);
    // Later failures return with the reader still open; CloseFile, which the destructor also runs,
    // releases it.
    if (m_reader == 0) return 1;
    CMyList<unsigned long> channels;
    channels.AddTail(m_channel);
    unsigned long long mask = 0;
    if (MultiChnStartRead(m_reader, static_cast<uint32_t>(m_start - 1), static_cast<uint32_t>(m_end), channels, mask,
                          m_root.c_str()) != 0)
        return 1;
    // The first frame is the video block.
    ZIDERO_FRAME first{};
    m_frame.payload = m_payload.data();
    // Only a failed read or an unknown type stops the opening; the expected result here is 2, a
    // kept block.
    if (MultiChnGetNextFrame(m_reader, m_frame, true) != 0 || ConvertFrame(&first) == 1) return 1;
    // The sound and third blocks follow the video block: keep them now, so
    // the audio parameters are known before the first read.
    _frame_info_av next{};
    // The type is looked at before the frame is taken, so the first frame of another type stays
    // queued for ReadFrame.
    while (MultiChnGetNextFrameType(m_reader, next, true) == 0 &&
           (next.frameType == kDiskFrameAudioBlock || next.frameType == kDiskFrameThirdBlock)) {
        m_frame.payload = m_payload.data();
        if (MultiChnGetNextFrame(m_reader, m_frame, true) != 0) break;
        ConvertFrame(&first);
    }
    return 0;
}

int CFileDat::CloseFile() {
    CAutoLock hold(&m_lock);
    if (m_reader != 0) {
        MultiChnStopRead(m_reader);
        MultiChnQuit(m_reader);
        // Zero makes a second close do nothing and makes later fetches and seeks return 1.
        m_reader = 0;
    }
    return 0;
}

int CFileDat::ConvertFrame(ZIDERO_FRAME* out) {
    out->pts = m_frame.timestampUs;
    switch (m_frame.frameType) {
        case kDiskFrameVideo:
        case kDiskFrameAudio:
            if (m_frame.frameType == kDiskFrameVideo) {
                out->type = m_frame.keyFlag != 0 ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO;
            } else {
                out->type = ZIDERO_FRAME_AUDIO;
                out->audioDetail = kDiskAudioDetail;
            }
            m_lastTime = m_frame.timestampUs;
            // The bytes just read move to m_spare and are handed out without copying. The next
            // library read goes into the other buffer, so they outlast it, but converting an
            // information frame overwrites them. The swap also leaves m_frame.payload pointing at
            // the handed-out buffer, which is why it is set again before each read.
            std::swap(m_payload, m_spare);
            out->size = m_frame.size;
            out->data = m_spare.data();
            return 0;
        case kDiskFrameInfo: {
            out->type = ZIDERO_FRAME_INFO;
            // An information frame takes the time of the last video or audio frame instead of its
            // own, or 0 when none has come yet.
            out->pts = m_lastTime;
            // Built in m_spare because the source still lies in m_payload.
            auto* info = reinterpret_cast<ZIDERO_EXT_INFO*>(m_spare.data());
            out->size = ParseRecorderInfoBlock(m_frame.payload, m_frame.size, RecorderUnits::AsStored, *info);
            out->data = m_spare.data();
            return 0;
        }
        case kDiskFrameVideoBlock:
            // At most 80 bytes are kept; a shorter block leaves the remaining words as they were.
            std::memcpy(m_videoBlock, m_frame.payload, std::min<size_t>(m_frame.size, sizeof m_videoBlock));
            return 2;
        case kDiskFrameAudioBlock:
            std::memcpy(m_audioBlock, m_frame.payload, std::min<size_t>(m_frame.size, sizeof m_audioBlock));
            return 2;
        case kDiskFrameThirdBlock:
            return 2;
        default:
            return 1;
    }
}

int CFileDat::FetchMedia(Fetch how, ZIDERO_FRAME* out) {
    if (m_reader == 0) return 1;
    for (;;) {
        m_frame.payload = m_payload.data();
        // The last argument of the key-frame call selects the direction: true for the next key
        // frame, false for the previous one.
        const int read = how == Fetch::Next ? MultiChnGetNextFrame(m_reader, m_frame, true)
                                            : MultiChnGetKeyFrame(m_reader, m_frame, 1, how == Fetch::NextKey);
        if (read != 0) return 1;
        const int converted = ConvertFrame(out);
        // A 2 means a parameter block was stored and nothing is ready for the caller, so reading
        // goes on; 0 and 1 end the loop.
        if (converted != 2) return converted;
    }
}

int CFileDat::ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock hold(&m_lock);
    if (FetchMedia(Fetch::Next, frame) != 0) return 1;
    // A frame exactly at the end time still counts: with m_end 100, a time of 100000000 is
    // accepted and 100000001 returns 1. By then `frame` has already been filled.
    return m_lastTime > static_cast<uint64_t>(m_end) * kUsPerSecond ? 1 : 0;
}

int CFileDat::BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock hold(&m_lock);
    if (FetchMedia(Fetch::NextKey, frame) != 0) return 1;
    return m_lastTime > static_cast<uint64_t>(m_end) * kUsPerSecond ? 1 : 0;
}

int CFileDat::ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock hold(&m_lock);
    if (FetchMedia(Fetch::PreviousKey, frame) != 0) return 1;
    // Going back, the limit is the file's start, and a key frame exactly on it is still accepted.
    return m_lastTime < static_cast<uint64_t>(m_start) * kUsPerSecond ? 1 : 0;
}

int CFileDat::SeekTo(uint32_t seconds) {
    if (m_reader == 0) return 1;
    unsigned long long mask = 0;
    // Moves only the reader; m_lastTime keeps its value until the next video or audio frame is
    // converted.
    return MultiChnSetCurTime(m_reader, true, seconds, mask) != 0 ? 1 : 0;
}

int CFileDat::SeekBegin() {
    CAutoLock hold(&m_lock);
    return SeekTo(static_cast<uint32_t>(m_start));
}

int CFileDat::SeekIFrame(uint64_t us, int) {
    CAutoLock hold(&m_lock);
    // The library seeks by whole seconds, so 12900000 goes to second 12.
    return SeekTo(static_cast<uint32_t>(us / kUsPerSecond));
}

uint64_t CFileDat::SeekIFrameAndGetPts(uint64_t us) {
    CAutoLock hold(&m_lock);
    const uint32_t seconds = static_cast<uint32_t>(us / kUsPerSecond);
    // When the seek fails, the answer is the time of the last frame read, not `us`.
    if (SeekTo(seconds) != 0) return m_lastTime;
    // Read on to the key frame the seek lands on, then leave the position
    // where the seek left it.
    uint64_t landing = us;
    ZIDERO_FRAME frame{};
    while (FetchMedia(Fetch::Next, &frame) == 0)
        if (frame.type == ZIDERO_FRAME_KEY_VIDEO) {
            landing = frame.pts;
            break;
        }
    // The search above consumed frames, so the seek is repeated; m_lastTime stays at the last
    // video or audio frame it passed.
    SeekTo(seconds);
    return landing;
}

void CFileDat::GetVideoParam(int* width, int* height, double* frameRate, char* codec) {
    *width = static_cast<int>(m_videoBlock[0]);
    *height = static_cast<int>(m_videoBlock[1]);
    *frameRate = m_videoBlock[2];
    // The codec name is fixed and needs 5 bytes at `codec`; the numbers come from the kept video
    // block and are 0 until one has been read.
    std::strcpy(codec, "H264");
}

// The first three values are left unwritten, so the caller must not rely on them.
void CFileDat::GetAudioParam(int*, int*, int*, int* value4, int* value5) {
    *value4 = static_cast<int>(m_audioBlock[0]);
    *value5 = static_cast<int>(m_audioBlock[1]);
}
