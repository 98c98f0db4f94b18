/*
 * Reads .krv recordings through the KRV reader library. OpenFile obtains the handle, sets the
 * channel and collects the file's times, header texts and name fields; reads and seeks then move
 * the position of that one handle. Records land in a single frame buffer, so the data pointer
 * given out with a frame holds only until the next read. The public operations take the lock, and
 * the private helpers count on their caller holding it.
 */
#include "plugins/krv/file_krv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/helpers/log.h"
#include "foundation/picture_timeline/picture_timeline.h"
#include "platform/core/regular_file.h"
#include "plugins/krv/krv_info_frame.h"
#include "plugins/krv/krv_name.h"

namespace {

constexpr size_t kInitialFrameBuffer = 512000;
constexpr int kQuorinChannels = 16;
constexpr size_t kDeviceFlagsAt = 100;
constexpr size_t kText2At = 20;
constexpr size_t kText4At = 60;
constexpr size_t kText5At = 80;
constexpr size_t kInputNamesAt = 180;
constexpr size_t kInputNameStride = 60;
constexpr uint32_t kInputNames = 8;

// The reader library keeps no log: why it refused a file is told here.
void LogRefusal(const char* path, int code, int systemError) {
    // The system error matters only when the open itself failed; other refusals are told by the
    // library's code.
    const std::string reason = code == KRV_E_OPEN     ? core::OpenFailureReason(path, systemError)
                               : code == KRV_E_FORMAT ? std::string("not a .krv file")
                                                      : "reader error " + std::to_string(code);
    CLog::Write(CLog::GetInstance(), 2, "CFileKrv: %s refused: %s", path, reason.c_str());
}

// Copies up to the NUL or field - 1 bytes and then ends the text itself, so a source field without
// a NUL is cut, not overrun. `field` must be at least 1.
void CopyText(char* out, size_t field, const uint8_t* at) {
    const size_t length = strnlen(reinterpret_cast<const char*>(at), field - 1);
    memcpy(out, at, length);
    out[length] = '\0';
}

}  // namespace

CFileKrv::CFileKrv() {
    m_audioType = ZIDERO_AUDIO_TYPE_NATIVE;
    m_frameBuffer.resize(kInitialFrameBuffer);
}

CFileKrv::~CFileKrv() { CloseFile(); }

int CFileKrv::OpenFile(const char* path, int channel, const ZIDERO_KEY*, int, int) {
    CAutoLock lock(&m_lock);
    // An object that is already open refuses a second file; otherwise the first handle would be
    // overwritten and never closed.
    if (path == nullptr || m_handle != nullptr) return 1;
    if (const int opened = KRV_OpenFile(&m_handle, path, 0); opened != 0) {
        // errno is passed on at once, before another call can change it.
        LogRefusal(path, opened, errno);
        return 1;
    }
    m_channel = channel;
    av_attr_s attributes{};
    if (KRV_Set_Video(m_handle, &attributes, channel) != 0) {
        // Closing and clearing the handle here lets the same object be opened again after a
        // refused channel.
        KRV_CloseFile(m_handle);
        m_handle = nullptr;
        return 1;
    }
    const uint64_t first = EarliestFirstPts(attributes.firstPts);
    m_fileInfo.firstPts = first;
    // Measured from the file's first time, reaching one picture behind the
    // channel's last, so that a conversion to the end holds that picture.
    const auto intervalUs = static_cast<uint64_t>(
        picturetimeline::IntervalOfRate(picturetimeline::PaceRate(attributes.frameRateMilli / 1000.0, {})));
    // With the file starting at 1,000,000, the channel at 1,500,000, a duration of 10,000,000 and
    // an interval of 40,000, the length is 10,540,000 µs. The subtraction cannot wrap, because
    // `first` is never above the channel's own first time.
    const uint64_t lengthUs = attributes.firstPts - first + attributes.duration + intervalUs;
    // Rounded up to whole milliseconds, so 10,540,001 µs gives 10541 and the end is not cut off.
    // The clamp comes before the cast, which would otherwise wrap.
    m_fileInfo.durationMs = static_cast<uint32_t>(std::min<uint64_t>((lengthUs + 999) / 1000, UINT32_MAX));
    m_fileInfo.lastPts = 0;
    ReadHeaderFields();
    KrvNameTime(path, &m_fileInfo.start);
    m_fileInfo.recordType = static_cast<uint32_t>(KrvNameType(path));
    return 0;
}

// Starts from the channel's own time and only ever lowers it; channels the library refuses are
// passed over.
uint64_t CFileKrv::EarliestFirstPts(uint64_t own) {
    uint64_t earliest = own;
    for (int channel = 0; channel < kQuorinChannels; ++channel) {
        av_attr_s attributes{};
        if (KRV_Set_Video(m_handle, &attributes, channel) == 0) earliest = std::min(earliest, attributes.firstPts);
    }
    return earliest;
}

void CFileKrv::ReadHeaderFields() {
    uint8_t header[KRV_HEADER_SIZE] = {};
    unsigned int size = sizeof header;
    // A failed or short header read leaves the terminal fields and input names as they were, and
    // the file still opens.
    if (KRV_ReadHeader(m_handle, header, &size) != 0 || size != sizeof header) return;
    m_hasTerminalInfo = 1;
    m_terminalInfo.deviceFlags = header[kDeviceFlagsAt];
    CopyText(m_terminalInfo.texts[1], sizeof m_terminalInfo.texts[1], header + kText2At);
    CopyText(m_terminalInfo.texts[3], sizeof m_terminalInfo.texts[3], header + kText4At);
    CopyText(m_terminalInfo.text5, sizeof m_terminalInfo.text5, header + kText5At);
    // The names lie 60 bytes apart, from offset 180 for the first to 600 for the eighth.
    for (uint32_t i = 0; i < kInputNames; ++i)
        CopyText(m_ioName.names[i], sizeof m_ioName.names[i], header + kInputNamesAt + kInputNameStride * i);
    m_ioName.count = kInputNames;  // filled, yet not marked present
}

int CFileKrv::CloseFile() {
    CAutoLock lock(&m_lock);
    // A repeated close does nothing, so the destructor may follow an explicit CloseFile.
    if (m_handle != nullptr) KRV_CloseFile(m_handle);
    m_handle = nullptr;
    return 0;
}

int CFileKrv::SeekBegin() {
    CAutoLock lock(&m_lock);
    if (m_handle == nullptr) return 1;
    KRV_Seek_First(m_handle, 0);
    return 0;
}

bool CFileKrv::ReadRecord(int& channel, int& type, uint64_t& pts, uint32_t& size) {
    if (m_handle == nullptr) return false;
    unsigned int length = static_cast<unsigned int>(m_frameBuffer.size());
    int result = KRV_ReadFrame(m_handle, m_frameBuffer.data(), &length, &channel, &type, &pts, nullptr);
    // On KRV_E_TOO_SMALL `length` carries the size needed, so the buffer grows and the read is
    // tried once more. This relies on the library staying at the same record. The buffer never
    // shrinks, and growing it can move it, which invalidates data pointers given out earlier.
    if (result == KRV_E_TOO_SMALL && length > m_frameBuffer.size()) {
        m_frameBuffer.resize(length);
        result = KRV_ReadFrame(m_handle, m_frameBuffer.data(), &length, &channel, &type, &pts, nullptr);
    }
    size = length;
    return result == 0;
}

int CFileKrv::ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock lock(&m_lock);
    int channel = 0, type = 0;
    uint64_t pts = 0;
    uint32_t size = 0;
    // Information records are delivered whatever their channel; all others must belong to the
    // channel opened. The frame is not written until a record qualifies, so it stays untouched at
    // the end of the file.
    do {
        if (!ReadRecord(channel, type, pts, size)) return 1;
    } while (type != KRV_TYPE_INFO && channel != m_channel);
    frame->pts = pts;
    if (type == KRV_TYPE_INFO) {
        // The converted record lives in m_info, so `data` points there and not into the frame
        // buffer, which still holds the raw block.
        frame->size = ConvertKrvInfoFrame({m_frameBuffer.data(), size}, m_info);
        frame->data = reinterpret_cast<uint8_t*>(&m_info);
    } else {
        frame->size = size;
        frame->data = m_frameBuffer.data();
    }
    frame->type = static_cast<uint32_t>(type);
    frame->audioDetail = 0;
    frame->audioVariant = 0;
    return 0;
}

// Reads on to the channel's next key picture, dropping everything in between, information records
// included. When none follows, the position has still moved.
bool CFileKrv::ReadKeyFrame(ZIDERO_FRAME& frame) {
    int channel = 0, type = 0;
    uint64_t pts = 0;
    uint32_t size = 0;
    do {
        if (!ReadRecord(channel, type, pts, size)) return false;
    } while (channel != m_channel || type != KRV_TYPE_KEY_VIDEO);
    frame.pts = pts;
    frame.data = m_frameBuffer.data();
    frame.size = size;
    frame.type = ZIDERO_FRAME_KEY_VIDEO;
    return true;
}

int CFileKrv::SeekIFrame(uint64_t us, int) {
    CAutoLock lock(&m_lock);
    if (m_handle == nullptr) return 1;
    return KRV_Seek_FirstIFrame(m_handle, m_channel, us) == 0 ? 0 : 1;
}

// Despite the name this steps forward in the file, to the next key frame after the current
// position.
int CFileKrv::BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock lock(&m_lock);
    return ReadKeyFrame(*frame) ? 0 : 1;
}

// Always answers 1 and leaves the frame alone: stepping to the previous key frame is not offered
// for these files.
int CFileKrv::ForwardIFrame(ZIDERO_FRAME*, ZIDERO_FRAME*) {
    CAutoLock lock(&m_lock);
    return 1;
}

uint64_t CFileKrv::SeekIFrameAndGetPts(uint64_t us) {
    CAutoLock lock(&m_lock);
    if (m_handle == nullptr || KRV_Seek_FirstIFrame(m_handle, m_channel, us) != 0) return us;
    ZIDERO_FRAME key{};
    const bool found = ReadKeyFrame(key);
    // Reading the key frame for its time moved past it; the second seek goes back, so the next
    // ReadFrame starts from the sought position again.
    KRV_Seek_FirstIFrame(m_handle, m_channel, us);
    return found ? key.pts : us;
}
