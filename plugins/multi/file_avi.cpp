/*
 * Reads AVI recordings through a table of library functions chosen by module type. OpenFile checks
 * the key, opens the file, finds the first picture time and then reads the header that the getters
 * later answer from. Reads and key frame steps share one path: ReadInto fetches into m_buffer, and
 * FillFrame deciphers there and fills the caller's frame. Frames point into this object's buffers,
 * so their data holds only until the next read. The lock covers reading, seeking and closing, but
 * not OpenFile or the getters.
 */
#include "plugins/multi/file_avi.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/helpers/debug_output.h"
#include "foundation/helpers/log.h"
#include "platform/core/folders.h"
#include "media_source/recorder_info_block.h"
#include "media_source/seg_exception.h"
#include "media_source/zidero_exports.h"
#include "plugins/multi/avsrc_multi.h"
#include "plugins/multi/recording_name.h"

namespace {

constexpr size_t kAviFrameBufferBytes = 512000;
// Larger frames make the buffer grow up to this; beyond it a file is damaged.
constexpr size_t kAviLargestFrame = 16u << 20;
constexpr size_t kAviInfoBufferBytes = 204800;
constexpr uint32_t kAviAudioDetail = 104;
constexpr uint8_t kAviGpsFlag = 0x02;

// An entry without a terminating zero inside its array is skipped, since strcmp would run past its
// end. A null list or a count of 0 matches nothing.
bool KeyInList(const char* fileKey, const ZIDERO_KEY* keys, int keyCount) {
    if (keys == nullptr) return false;
    for (int i = 0; i < keyCount; ++i)
        if (strnlen(keys[i], sizeof(ZIDERO_KEY)) < sizeof(ZIDERO_KEY) && strcmp(keys[i], fileKey) == 0) return true;
    return false;
}

}  // namespace

CFileAvi::CFileAvi(const core::DynamicLibrary* crypto, int type)
    : m_crypto(crypto), m_buffer(kAviFrameBufferBytes), m_infoBuffer(kAviInfoBufferBytes) {
    m_audioType = ZIDERO_AUDIO_TYPE_G726;
    m_audioExtra = 0;
    m_waterMarkTag = kMultiWaterMarkTag;
    if (LoadAviModule(type) != 0) {
        char detail[64];
        snprintf(detail, sizeof detail, "dll module type is %d", type);
        throw SegException(detail, "load dll failed");
    }
    // m_kroDecrypt points into the crypto library, which therefore has to stay loaded as long as
    // frames are read here. Without the library or the symbol the reader still works, but
    // HasWaterMark stays 0.
    if (m_crypto != nullptr && m_crypto->IsOpen())
        m_kroDecrypt = reinterpret_cast<KroDecrypt>(m_crypto->Symbol("kro_pk_aes_decrypt"));
    m_cryptoLoaded = m_kroDecrypt != nullptr;
}

CFileAvi::~CFileAvi() {
    CloseFile();
    // Only the key of this file is kept; it leaves no copy behind.
    explicit_bzero(m_fileKey, sizeof m_fileKey);
    explicit_bzero(m_waterMarkKey, sizeof m_waterMarkKey);
}

// Gives 0 when the library is ready and 1 when it failed to load. The type is remembered even on
// failure, so the null test is what lets a second call with the same type try again.
int CFileAvi::LoadAviModule(int type) {
    if (m_library != nullptr && m_type == type) return 0;
    m_type = type;
    m_library = LoadAviroLibrary(type);
    return m_library == nullptr ? 1 : 0;
}

int CFileAvi::HasWaterMark() { return m_cryptoLoaded && m_cryptoContext != nullptr ? 1 : 0; }

// Without a loaded context both buffers are left untouched. Otherwise the whole arrays are copied,
// so the caller's buffers must be as large as the members, not just as long as the texts.
void CFileAvi::GetWaterMarkKeyUser(char* key, char* user) {
    if (HasWaterMark() == 0) return;
    memcpy(key, m_waterMarkKey, sizeof m_waterMarkKey);
    memcpy(user, m_waterMarkUser, sizeof m_waterMarkUser);
}

void* CFileAvi::LoadCryptoContext(const char* first, const char* second) {
    m_cryptoContext = LoadContextOf(first, second);
    if (m_cryptoContext != nullptr) {
        // LoadContextOf has already refused null texts and texts that do not fit with their
        // terminator, so these copies stay inside the arrays.
        strcpy(m_waterMarkKey, first);
        strcpy(m_waterMarkUser, second);
    } else {
        explicit_bzero(m_waterMarkKey, sizeof m_waterMarkKey);
        explicit_bzero(m_waterMarkUser, sizeof m_waterMarkUser);
    }
    return m_cryptoContext;
}

void* CFileAvi::LoadContextOf(const char* first, const char* second) const {
    // A strnlen equal to the array size means that no terminator was found within it; the longest
    // text accepted is one byte shorter than the array.
    if (first == nullptr || second == nullptr || strnlen(first, sizeof m_waterMarkKey) == sizeof m_waterMarkKey ||
        strnlen(second, sizeof m_waterMarkUser) == sizeof m_waterMarkUser)
        return nullptr;
    if (m_crypto == nullptr || !m_crypto->IsOpen()) return nullptr;
    using Load = void* (*)(const char*);
    using AesLoad = void* (*)(void*, const char*, const char*);
    auto load = reinterpret_cast<Load>(m_crypto->Symbol("kro_pr_load"));
    auto aesLoad = reinterpret_cast<AesLoad>(m_crypto->Symbol("kro_pk_aes_load"));
    if (load == nullptr || aesLoad == nullptr) return nullptr;
    const std::string keyFile = core::ProgramFolder() + "pr.dat";
    if (access(keyFile.c_str(), R_OK) != 0) return nullptr;
    void* keyHandle = load(keyFile.c_str());
    return keyHandle == nullptr ? nullptr : aesLoad(keyHandle, first, second);
}

// Gives 0 when opened, 1 on failure and 2 when the key check fails. A second file is refused until
// CloseFile has released the first.
int CFileAvi::OpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey) {
    if (path == nullptr || m_handle != nullptr) return 1;
    CLog::Write(CLog::GetInstance(), 2, "CFileAvi::OpenFile %s, channel=%d", path, channel);
    const AviHeaderProbe probe = ProbeAviHeader(path);
    if (probe.enciphered) {
        CLog::Write(CLog::GetInstance(), 2, "CFileAvi::OpenFile end...avType %d", m_type);
        const bool known = AviKeyFromProbe(probe, AviBuiltInKey(), m_fileKey);
        const bool matched = known && KeyInList(m_fileKey, keys, keyCount);
        // With checkKey 0 an enciphered file opens even when no key matches; m_decipher is then
        // false and its key frames are handed out as stored.
        if (checkKey != 0 && !matched) return 2;
        m_decipher = matched;
    }
    m_handle = m_library->openFile(path);
    // A file the recorder library cannot open is tried once more with the normal one. This also
    // changes m_type, from which FillFrame takes the audio variant.
    if (m_handle == nullptr && m_type == kAviroRecorderType && LoadAviModule(kAviroNormalType) == 0)
        m_handle = m_library->openFile(path);
    if (m_handle == nullptr) return 1;
    if (!ReadFirstPts()) {
        DebugPrintf("%s\n", "检查文件失败");
        CLog::Write(CLog::GetInstance(), 2, "%s", " ReadBegPts func failed.");
        m_library->closeFile(m_handle);
        m_handle = nullptr;
        return 1;
    }
    const char* name = RecordingName(path);
    // Has to be set before ReadHead, which chooses the header layout by it; FillFrame later
    // chooses the units of information blocks by it.
    m_baseNameFlag = name != nullptr && (name[0] == 'H' || name[0] == 'I');
    m_lastVideoTime = 0;
    m_fileInfo.durationMs = DurationMs();
    ReadHead(path);
    int type = 0;
    if (RecordingType(path, &type)) m_fileInfo.recordType = static_cast<uint32_t>(type);
    return 0;
}

uint32_t CFileAvi::DurationMs() const {
    // Whole seconds would end playing and converting before the last
    // picture; the span in microseconds reaches behind it.
    if (m_library->totalUs != nullptr) {
        const uint64_t us = m_library->totalUs(m_handle);
        // Rounded up to a whole millisecond: 10,000,001 µs gives 10,001 ms, where plain division
        // would give 10,000 and cut off the end. Spans too long for 32 bits are held at the
        // maximum.
        return static_cast<uint32_t>(std::min<uint64_t>((us + 999) / 1000, UINT32_MAX));
    }
    return static_cast<uint32_t>(std::max(m_library->totalTime(m_handle), 0)) * 1000u;
}

// Reads on from the first key frame until a video or extended header frame has a time other than
// 0; audio frames and zero times are passed over. False means the data ended first, and OpenFile
// then gives the file up.
bool CFileAvi::ReadFirstPts() {
    if (m_library->seekFirstIFrame(m_handle) == -2)
        CLog::Write(CLog::GetInstance(), 2, "%s", "read bad specal avi head, jump this..");
    // Also after a damaged head: the first video frame gives the time base.
    bool found = false;
    for (;;) {
        int type = 0, key = 0;
        uint64_t time = 0;
        if (ReadInto(m_library->readFrame, type, key, time) <= 0) break;
        if ((type == kAviFrameVideo || type == kAviFrameExtHeader) && time != 0) {
            m_fileInfo.firstPts = time;
            found = true;
            break;
        }
    }
    // The search has consumed frames, so the position is put back for the first ReadFrame.
    m_library->seekFirstIFrame(m_handle);
    return found;
}

// Needs m_info filled by readHeader. Tags 6 and 7 are the WAVE format tags of A-law and µ-law; any
// other tag counts as G.726.
void CFileAvi::SetAudioType() {
    const uint32_t tag = m_info.audioFormatTag;
    const char* name = "ZIDERO_AUDIO_TYPE_G726";
    m_audioType = ZIDERO_AUDIO_TYPE_G726;
    if (tag == 6) {
        m_audioType = ZIDERO_AUDIO_TYPE_G711A;
        name = "ZIDERO_AUDIO_TYPE_G711A";
    } else if (tag == 7) {
        m_audioType = ZIDERO_AUDIO_TYPE_G711U;
        name = "ZIDERO_AUDIO_TYPE_G711U";
    }
    CLog::Write(CLog::GetInstance(), 2, "CFileAvi::OpenFile nFormatType = %x , %s", tag, name);
}

void CFileAvi::ReadHead(const char* path) {
    const char* name = RecordingName(path);
    m_fileInfo.start = SYSTEMTIME{};
    memset(m_recorderHead, 0, sizeof m_recorderHead);
    // Files whose name begins with 'I' take this short way: the recorder head is read directly,
    // and the terminal and channel texts are not parsed. Only here is m_audioExtra taken from the
    // header's bit rate.
    if (name != nullptr && name[0] == 'I') {
        m_library->readHeader(m_handle, &m_info, m_recorderHead, sizeof m_recorderHead);
        m_headCopy.assign(m_recorderHead, m_recorderHead + sizeof m_recorderHead);
        RecordingTime(path, &m_fileInfo.start);
        SetAudioType();
        m_audioExtra = static_cast<int>(m_info.audioBitRate);
        return;
    }
    // A first call without a buffer fills m_info, whose extHeaderLength is needed to choose which
    // block to read next.
    m_library->readHeader(m_handle, &m_info, nullptr, 0);
    SetAudioType();
    if (m_info.extHeaderLength == kLongExtHeaderSize || m_baseNameFlag) {
        m_library->readHeader(m_handle, &m_info, m_extHeader, sizeof m_extHeader);
        m_headCopy.assign(m_extHeader, m_extHeader + sizeof m_extHeader);
        // The long header is brought into the recorder head's form, so the text parsing below and
        // HasGPS work on one layout. m_headCopy keeps the block as it was read, for GetVideoHead.
        CopyLongHeadToRecorderHead(m_extHeader, m_recorderHead);
    } else {
        m_library->readHeader(m_handle, &m_info, m_recorderHead, sizeof m_recorderHead);
        m_headCopy.assign(m_recorderHead, m_recorderHead + sizeof m_recorderHead);
    }
    RecordingTime(path, &m_fileInfo.start);
    ReadRecorderHeadTexts(m_recorderHead, m_info.extHeaderLength, m_terminalInfo, m_ioName);
    m_hasTerminalInfo = 1;
    m_hasIOName = 1;
}

// A length above the buffer size means that the frame did not fit. A 600,000-byte frame first
// reports its length against 512,000 bytes; the buffer then grows and the step is called again,
// which relies on the library still standing at that frame. Lengths above 16,777,216 give -1,
// which callers treat like the end. Growing can move the buffer, so pointers from earlier frames
// become invalid.
int CFileAvi::ReadInto(Step step, int& type, int& key, uint64_t& time) {
    for (;;) {
        uint64_t check = 0;
        // Reset before each try, so that a type left unset by the library is not mistaken for a
        // known one.
        type = -1;
        const int length = step(m_handle, m_buffer.data(), static_cast<uint32_t>(m_buffer.size()), &type, &key, &time,
                                &check);
        if (length <= 0 || static_cast<size_t>(length) <= m_buffer.size()) return length;
        if (static_cast<size_t>(length) > kAviLargestFrame) return -1;
        m_buffer.resize(static_cast<size_t>(length));
    }
}

// Expects the lock to be held and a positive length. False means a frame type that is not handed
// out, and the caller's frame is then unchanged.
bool CFileAvi::FillFrame(ZIDERO_FRAME* frame, int length, int type, int key, uint64_t time) {
    uint8_t* data = m_buffer.data();
    const uint32_t size = static_cast<uint32_t>(length);
    if (type != kAviFrameVideo && type != kAviFrameAudio && type != kAviFrameInfo) return false;
    if (m_decipher && type == kAviFrameVideo && key != 0) AviDecryptKeyFrame(data, size, m_fileKey);
    if (m_cryptoLoaded && m_cryptoContext != nullptr && type != kAviFrameInfo) {
        // The position belongs to the frame just read, so it must be asked for before any other
        // step. It is passed as two halves, low first: 0x100000010 becomes 0x10 and 1.
        const uint64_t at = m_library->lastPos(m_handle);
        m_kroDecrypt(m_cryptoContext, static_cast<uint32_t>(at), static_cast<uint32_t>(at >> 32), data, size);
    }
    frame->data = data;
    frame->size = size;
    frame->pts = time;
    if (type == kAviFrameInfo) {
        frame->type = ZIDERO_FRAME_INFO;
        // An information frame takes the time of the last picture handed out, or 0 when none has
        // been since opening. Its parsed form goes to a buffer of its own, because the source
        // block still lies in m_buffer.
        frame->pts = m_lastVideoTime;
        frame->data = m_infoBuffer.data();
        auto* info = reinterpret_cast<ZIDERO_EXT_INFO*>(m_infoBuffer.data());
        frame->size = ParseRecorderInfoBlock(data, size,
                                             m_baseNameFlag ? RecorderUnits::Inverted : RecorderUnits::AsStored, *info);
    } else if (type == kAviFrameVideo) {
        frame->type = key != 0 ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO;
        m_lastVideoTime = time;
    } else {
        frame->type = ZIDERO_FRAME_AUDIO;
        frame->audioDetail = kAviAudioDetail;
        frame->audioVariant = m_type == kAviroNormalType ? 1 : 0;
    }
    return true;
}

// Passes over frames that FillFrame rejects until one can be handed out. The end of the file and a
// read error look the same here: both set m_endOfFile and give 1. The next successful read, for
// example after a seek, clears the mark.
int CFileAvi::ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) {
    CAutoLock lock(&m_lock);
    if (m_handle == nullptr || frame == nullptr) return 1;
    for (;;) {
        int type = 0, key = 0;
        uint64_t time = 0;
        const int length = ReadInto(m_library->readFrame, type, key, time);
        if (length <= 0) {
            m_endOfFile = 1;
            return 1;
        }
        if (FillFrame(frame, length, type, key, time)) {
            m_endOfFile = 0;
            return 0;
        }
    }
}

// Takes exactly one step. Unlike ReadFrame, it does not go on after a rejected frame, and it
// leaves m_endOfFile alone.
int CFileAvi::TakeStep(Step step, ZIDERO_FRAME* frame) {
    CAutoLock lock(&m_lock);
    if (m_handle == nullptr || frame == nullptr) return 1;
    int type = 0, key = 0;
    uint64_t time = 0;
    const int length = ReadInto(step, type, key, time);
    if (length <= 0) return 1;
    return FillFrame(frame, length, type, key, time) ? 0 : 1;
}

int CFileAvi::BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) { return TakeStep(m_library->forwardIFrame, frame); }

int CFileAvi::ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME*) { return TakeStep(m_library->backwardIFrame, frame); }

int CFileAvi::SeekBegin() {
    CAutoLock lock(&m_lock);
    if (m_handle == nullptr) return 1;
    m_library->seekFirstIFrame(m_handle);
    return 0;
}

// The result is 0 whether or not a key frame was found; SeekIFrameAndGetPts gives the time
// reached.
int CFileAvi::SeekIFrame(uint64_t us, int) {
    SeekIFrameAndGetPts(us);
    return 0;
}

uint64_t CFileAvi::SeekIFrameAndGetPts(uint64_t us) {
    CAutoLock lock(&m_lock);
    uint64_t found = 0;
    if (m_handle != nullptr) m_library->seekIFrame(m_handle, us, &found);
    return found;
}

// May be called repeatedly, and the destructor calls it too. Header data and parameters are kept,
// so the getters still answer after closing.
int CFileAvi::CloseFile() {
    CAutoLock lock(&m_lock);
    if (m_handle != nullptr) m_library->closeFile(m_handle);
    m_handle = nullptr;
    m_endOfFile = 0;
    return 0;
}

// Gives 2, the flag itself, rather than 1 when the bit is set in byte 7 of the recorder head.
int CFileAvi::HasGPS() { return (m_recorderHead[7] & kAviGpsFlag) != 0 ? kAviGpsFlag : 0; }

void CFileAvi::GetVideoParam(int* width, int* height, double* frameRate, char* codec) {
    if (width != nullptr) *width = static_cast<int>(m_info.width);
    if (height != nullptr) *height = static_cast<int>(m_info.height);
    if (frameRate != nullptr) *frameRate = m_info.frameRate;
    if (codec != nullptr) {
        // `codec` must have room for ZIDERO_CODEC_TEXT_SIZE bytes. It is cleared first because the
        // code copied next brings no terminator of its own.
        memset(codec, 0, ZIDERO_CODEC_TEXT_SIZE);
        memcpy(codec, &m_info.codec, sizeof m_info.codec);
    }
}

void CFileAvi::GetAudioParam(int* value1, int* value2, int* value3, int* value4, int* value5) {
    if (value1 != nullptr) *value1 = static_cast<int>(m_info.audioChannels);
    if (value2 != nullptr) *value2 = static_cast<int>(m_info.audioSampleRate);
    if (value3 != nullptr) *value3 = static_cast<int>(m_info.audioBits);
    if (value4 != nullptr) *value4 = static_cast<int>(m_info.audioFormatTag);
    if (value5 != nullptr) *value5 = static_cast<int>(m_info.audioBitRate);
}

// The pointer leads into m_headCopy and holds until another file is opened or the reader is
// destroyed. Before any header has been read it is null with length 0.
void CFileAvi::GetVideoHead(const uint8_t** head, uint32_t* length) {
    if (head != nullptr) *head = m_headCopy.empty() ? nullptr : m_headCopy.data();
    if (length != nullptr) *length = static_cast<uint32_t>(m_headCopy.size());
}
