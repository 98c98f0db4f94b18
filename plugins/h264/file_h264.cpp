#include "plugins/h264/file_h264.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "foundation/picture_timeline/picture_timeline.h"
#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"
#include "platform/core/written_end.h"

namespace {

using h264rec::ChunkHead;
using h264rec::ChunkKind;

constexpr size_t kInitialBuffer = 512000;
constexpr size_t kSearchBlock = 32768;
constexpr size_t kLastTimeBlock = 4096;
constexpr size_t kMinAvailable = 16;
constexpr uint64_t kOneSecond = 1000000;
constexpr size_t kMaxPath = 260;
// A tag needs its four bytes inside a searched block; the head is read apart.
constexpr size_t kTagBytes = 4;
// An audio chunk's size field is 16 bits: one that starts in the written
// part ends within this much past it, even when its sound is all zeros.
constexpr uint64_t kLargestAudioChunk = h264rec::kAudioHeadSize + 0xFFFF;
// How far the last picture is looked for back from the written end before
// the end is probed for instead, and how much a probe reads.
constexpr uint64_t kMostTailSearched = 1u << 20;
constexpr uint64_t kProbeBytes = 256u << 10;
// How many of the last pictures the time line's end is placed from.
constexpr size_t kTailPictures = 40;

}  // namespace

CFileH264::CFileH264() {
    m_audioType = ZIDERO_AUDIO_TYPE_PCM;
    m_frameBytes = 1280;
    m_audioExtra = 1;
}

CFileH264::~CFileH264() { CloseFile(); }

bool CFileH264::PreadAll(uint64_t offset, uint8_t* out, size_t count) const {
    if (offset > m_fileSize || count > m_fileSize - offset) return false;
    return core::ReadAt(m_fd, offset, out, count).bytes == count;
}

int CFileH264::OpenFile(const char* path, int, const ZIDERO_KEY*, int, int) {
    CAutoLock lock(&m_lock);
    if (path == nullptr || strlen(path) >= kMaxPath || m_fd >= 0) return 1;
    m_fd = core::OpenRegularFile(path, &m_fileSize);
    if (m_fd < 0) return 1;
    uint8_t headBytes[h264rec::kHeadSize];
    h264rec::FileHead head;
    bool opened = PreadAll(0, headBytes, sizeof headBytes) && h264rec::ParseFileHead(headBytes, head);
    if (opened) {
        // A data end of 0, inside the head area or past the file means the file's end.
        m_dataEnd = head.dataEnd < h264rec::kDataStart || head.dataEnd > m_fileSize ? m_fileSize : head.dataEnd;
        // A preallocated tail of zeros holds no chunk: the last one is looked
        // for from the written end, and reading, searches and seek estimates
        // stop where the last chunk that may start before it ends.
        const uint64_t written = core::WrittenEnd(m_fd, h264rec::kDataStart, m_dataEnd);
        std::vector<uint64_t> tail;
        const std::optional<LastVideo> last = ReadLastPts(written, &tail);
        // Bytes far past the last picture are old data, not a written part.
        if (last)
            m_dataEnd = std::min(m_dataEnd, last->end + kMostTailSearched < written
                                                ? last->end + kLargestAudioChunk
                                                : std::max(last->end, written + kLargestAudioChunk));
        const std::optional<KeyChunk> first = last ? FindNextKeyFrame(h264rec::kDataStart) : std::nullopt;
        opened = first && last;
        if (opened) {
            // The time line's first and last placed pictures
            // (foundation/picture_timeline/picture_timeline.h), not a stray stamp of either.
            const std::vector<uint64_t> head = HeadTimes(first->offset, picturetimeline::kPicturesJudged);
            const int64_t intervalUs = picturetimeline::IntervalOfRate(picturetimeline::PaceRate(0, head));
            // Times with no usable order are placed by the pace: the length is
            // the count of pictures, walked chunk by chunk.
            std::optional<size_t> pictures;
            if (!picturetimeline::OrderUsable(head, intervalUs)) pictures = HeadTimes(first->offset, SIZE_MAX).size();
            const auto span = picturetimeline::PlacedSpanOf(head, tail, intervalUs, pictures);
            m_fileInfo.firstPts = span ? span->first : first->head.time;
            m_fileInfo.lastPts = span ? span->last : last->time;
            // The length reaches one interval behind the last picture, so
            // that a conversion to the end holds that picture.
            const uint64_t spanUs =
                m_fileInfo.lastPts > m_fileInfo.firstPts ? m_fileInfo.lastPts - m_fileInfo.firstPts : 0;
            m_fileInfo.durationMs = static_cast<uint32_t>(
                std::min<uint64_t>((spanUs + static_cast<uint64_t>(intervalUs) + 999) / 1000, UINT32_MAX));
        }
    }
    if (!opened) {
        close(m_fd);
        m_fd = -1;
        return 1;
    }
    m_fileInfo.start = head.start;
    for (int i = 0; i < 4; ++i) memcpy(m_terminalInfo.texts[i], head.texts[i], sizeof head.texts[i]);
    m_hasTerminalInfo = 1;
    m_ioName.count = 4;  // the recorders name their inputs nothing
    m_hasIOName = 1;
    if (m_buffer.empty()) m_buffer.resize(kInitialBuffer);
    m_lastVideoTime = m_fileInfo.firstPts;
    m_chunkPosition = h264rec::kDataStart;
    EmptyBuffer(h264rec::kDataStart);
    return 0;
}

int CFileH264::CloseFile() {
    CAutoLock lock(&m_lock);
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_filled = m_consumed = 0;
    return 0;
}

void CFileH264::EmptyBuffer(uint64_t at) {
    m_filled = m_consumed = 0;
    m_readAt = at;
}

int CFileH264::SeekBegin() {
    CAutoLock lock(&m_lock);
    if (m_fd < 0) return 1;
    EmptyBuffer(h264rec::kDataStart);
    m_lastVideoTime = m_fileInfo.firstPts;
    m_chunkPosition = h264rec::kDataStart;
    return 0;
}

bool CFileH264::FillBuffer() {
    if (m_filled >= m_buffer.size() || m_readAt >= m_dataEnd) return false;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(m_buffer.size() - m_filled, m_dataEnd - m_readAt));
    const size_t got = core::ReadAt(m_fd, m_readAt, m_buffer.data() + m_filled, want).bytes;
    if (got == 0) return false;
    m_filled += got;
    m_readAt += got;
    return true;
}

void CFileH264::FillInfo(std::span<const uint8_t> block, uint64_t pts, ZIDERO_FRAME* info) {
    if (info == nullptr) return;
    const uint32_t size = h264rec::BuildInfoFrame(block, m_info);
    info->pts = pts;
    info->type = ZIDERO_FRAME_INFO;
    info->size = size;
    info->data = size != 0 ? reinterpret_cast<uint8_t*>(&m_info) : nullptr;
}

int CFileH264::ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) {
    CAutoLock lock(&m_lock);
    if (m_fd < 0) return 1;
    if (m_forwardStepping || m_backwardStepping) {
        m_forwardStepping = m_backwardStepping = false;
        EmptyBuffer(m_readAt - (m_filled - m_consumed));
    }
    if (info != nullptr) info->size = 0, info->data = nullptr;
    for (;;) {
        if (m_filled - m_consumed < kMinAvailable) {
            memmove(m_buffer.data(), m_buffer.data() + m_consumed, m_filled - m_consumed);
            m_filled -= m_consumed;
            m_consumed = 0;
            if (!FillBuffer() || m_filled < kMinAvailable) return 1;
        }
        // The next tag with at least 16 bytes from it.
        size_t p = m_consumed;
        ChunkHead head;
        bool found = false;
        for (; p + kMinAvailable <= m_filled; ++p) {
            if (h264rec::TagKind(m_buffer.data() + p) == ChunkKind::None) continue;
            const std::span<const uint8_t> rest(m_buffer.data() + p, m_filled - p);
            if (rest.size() < h264rec::kVideoHeadSize && h264rec::TagKind(rest.data()) != ChunkKind::Audio) {
                found = true;  // a video head not yet whole: refill and look again
                break;
            }
            if (h264rec::ParseChunkHead(rest, head)) {
                found = true;
                break;
            }
        }
        if (!found) {
            // Keep every byte that may still start a tag.
            m_consumed = std::max(m_consumed, m_filled - std::min(m_filled, kMinAvailable - 1));
            memmove(m_buffer.data(), m_buffer.data() + m_consumed, m_filled - m_consumed);
            m_filled -= m_consumed;
            m_consumed = 0;
            if (!FillBuffer()) return 1;
            continue;
        }
        const size_t available = m_filled - p;
        if (head.kind == ChunkKind::None || head.total > available) {
            // Move the chunk's start to the front, make room for it and read on.
            memmove(m_buffer.data(), m_buffer.data() + p, available);
            m_filled = available;
            m_consumed = 0;
            if (head.total > m_buffer.size()) m_buffer.resize(head.total);
            if (!FillBuffer()) return 1;
            continue;
        }
        const uint8_t* chunk = m_buffer.data() + p;
        const uint64_t offset = m_readAt - (m_filled - p);
        m_consumed = p + head.total;
        m_chunkPosition = offset;
        if (head.kind == ChunkKind::Audio) {
            frame->pts = m_lastVideoTime;
            frame->type = ZIDERO_FRAME_AUDIO;
            frame->data = const_cast<uint8_t*>(chunk + h264rec::kAudioHeadSize);
            frame->size = head.audioSize;
            frame->audioDetail = 0;
            return 0;
        }
        const std::span<const uint8_t> block(chunk + h264rec::kVideoHeadSize, head.infoSize);
        frame->pts = head.time;
        frame->type = head.kind == ChunkKind::KeyVideo ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO;
        frame->data = const_cast<uint8_t*>(block.data() + block.size());
        frame->size = head.videoSize;
        if (head.infoSize != 0) FillInfo(block, head.time, info);
        m_lastVideoTime = head.time;
        if (head.kind == ChunkKind::KeyVideo) m_keyFrames.Add(offset, head.time);
        return 0;
    }
}

bool CFileH264::HeadAt(uint64_t offset, ChunkHead& head) const {
    uint8_t bytes[h264rec::kVideoHeadSize];
    const size_t count = static_cast<size_t>(std::min<uint64_t>(sizeof bytes, m_dataEnd - std::min(m_dataEnd, offset)));
    return count >= kTagBytes && PreadAll(offset, bytes, count) && h264rec::ParseChunkHead({bytes, count}, head);
}

std::optional<CFileH264::KeyChunk> CFileH264::KeyChunkAt(uint64_t offset) {
    KeyChunk key;
    key.offset = offset;
    if (!HeadAt(offset, key.head) || key.head.kind != ChunkKind::KeyVideo) return std::nullopt;
    uint8_t block[h264rec::kKeyRecordSize - h264rec::kVideoHeadSize] = {};
    const size_t count = std::min<size_t>(sizeof block, key.head.infoSize);
    if (count != 0 && !PreadAll(offset + h264rec::kVideoHeadSize, block, count)) return std::nullopt;
    key.backDistance = h264rec::BackDistance({block, count});
    m_keyFrames.Add(offset, key.head.time);
    return key;
}

std::optional<CFileH264::KeyChunk> CFileH264::FindNextKeyFrame(uint64_t from) {
    std::vector<uint8_t> block(kSearchBlock);
    uint64_t at = std::max(from, h264rec::kDataStart);
    while (at < m_dataEnd && m_dataEnd - at >= kTagBytes) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(kSearchBlock, m_dataEnd - at));
        if (!PreadAll(at, block.data(), count)) return std::nullopt;
        size_t p = 0;
        bool jumped = false;
        while (p + kTagBytes <= count) {
            const ChunkKind kind = h264rec::TagKind(block.data() + p);
            ChunkHead head;
            if (kind == ChunkKind::KeyVideo) {
                if (std::optional<KeyChunk> key = KeyChunkAt(at + p)) return key;
            } else if (kind != ChunkKind::None &&
                       (h264rec::ParseChunkHead({block.data() + p, count - p}, head) || HeadAt(at + p, head))) {
                // Skip the chunk: within this block, or by reading on where it ends.
                if (head.total < count - p) {
                    p += static_cast<size_t>(head.total);
                    continue;
                }
                at += p + head.total;
                jumped = true;
                break;
            }
            ++p;
        }
        if (!jumped) at += p;  // the last three bytes may start a tag: look again from them
    }
    return std::nullopt;
}

std::optional<CFileH264::KeyChunk> CFileH264::FindPrevKeyFrame(uint64_t before) {
    std::vector<uint8_t> block(kSearchBlock);
    uint64_t end = std::min(before, m_dataEnd);
    while (end > h264rec::kDataStart) {
        const uint64_t start = std::max<uint64_t>(h264rec::kDataStart, end > kSearchBlock ? end - kSearchBlock : 0);
        const size_t count = static_cast<size_t>(end - start);
        if (count < kTagBytes || !PreadAll(start, block.data(), count)) return std::nullopt;
        for (size_t p = count - kTagBytes + 1; p-- > 0;) {
            if (h264rec::TagKind(block.data() + p) != ChunkKind::KeyVideo) continue;
            if (start + p >= before) continue;
            if (std::optional<KeyChunk> key = KeyChunkAt(start + p)) return key;
        }
        if (start == h264rec::kDataStart) break;
        end = start + kTagBytes - 1;  // a tag across the edge is found in the earlier block
    }
    return std::nullopt;
}

std::vector<uint64_t> CFileH264::HeadTimes(uint64_t from, size_t most) const {
    std::vector<uint64_t> times;
    ChunkHead head;
    for (uint64_t at = from; times.size() < most && HeadAt(at, head) && head.total != 0;
         at += head.total)
        if (head.kind == ChunkKind::KeyVideo || head.kind == ChunkKind::Video) times.push_back(head.time);
    return times;
}

std::optional<CFileH264::LastVideo> CFileH264::LastVideosBefore(uint64_t from, uint64_t bound,
                                                               std::vector<uint64_t>* tail) const {
    // The first block is small: the last picture mostly ends near the end.
    std::vector<uint8_t> block(kLastTimeBlock);
    uint64_t end = std::min(from, m_dataEnd);
    std::optional<LastVideo> last;
    uint64_t searched = 0;
    // Once a picture is found, the ones before it are real data.
    while (end > h264rec::kDataStart && searched < (last ? 16 * bound : bound)) {
        const uint64_t start = std::max<uint64_t>(h264rec::kDataStart, end > block.size() ? end - block.size() : 0);
        const size_t count = static_cast<size_t>(end - start);
        if (count < kTagBytes || !PreadAll(start, block.data(), count)) break;
        searched += count;
        for (size_t p = count - kTagBytes + 1; p-- > 0;) {
            const ChunkKind kind = h264rec::TagKind(block.data() + p);
            ChunkHead head;
            if ((kind != ChunkKind::KeyVideo && kind != ChunkKind::Video) || !HeadAt(start + p, head)) continue;
            if (!last) last = LastVideo{head.time, start + p + head.total};
            if (!tail) return last;
            tail->push_back(head.time);
            if (tail->size() >= kTailPictures) {
                std::reverse(tail->begin(), tail->end());
                return last;
            }
        }
        if (start == h264rec::kDataStart) break;
        end = start + kTagBytes - 1;  // a tag across the edge is found in the earlier block
        if (block.size() < kSearchBlock) block.resize(kSearchBlock);
    }
    if (tail) std::reverse(tail->begin(), tail->end());
    return last;
}

bool CFileH264::PictureWithin(uint64_t at) const {
    return LastVideosBefore(std::min(m_dataEnd, at + kProbeBytes), kProbeBytes, nullptr).has_value();
}

std::optional<CFileH264::LastVideo> CFileH264::ReadLastPts(uint64_t from, std::vector<uint64_t>* tail) const {
    if (tail) tail->clear();
    std::optional<LastVideo> last = LastVideosBefore(from, kMostTailSearched, tail);
    if (last || from <= h264rec::kDataStart + kMostTailSearched) return last;
    // No picture in the bytes read back: a hole before them (that ends in
    // a byte that is not zero) is passed as the file system tells it;
    // old data is probed, further back twice as far each time, then
    // halving the distance between a probe with a picture before it and
    // one without.
    const uint64_t beforeHole = core::WrittenEnd(m_fd, h264rec::kDataStart, from - kMostTailSearched);
    if (beforeHole < from - kMostTailSearched) {
        last = LastVideosBefore(beforeHole, kMostTailSearched, tail);
        if (last) return last;
    }
    uint64_t without = from - kMostTailSearched;
    uint64_t with = h264rec::kDataStart;
    for (uint64_t back = kMostTailSearched; back < from - h264rec::kDataStart; back *= 2) {
        const uint64_t at = from - back;
        if (PictureWithin(at)) {
            with = at;
            break;
        }
        without = at;
    }
    while (without - with > kMostTailSearched) {
        const uint64_t middle = with + (without - with) / 2;
        (PictureWithin(middle) ? with : without) = middle;
    }
    if (tail) tail->clear();
    return LastVideosBefore(std::min(m_dataEnd, without + kProbeBytes), kMostTailSearched + 2 * kProbeBytes, tail);
}

CFileH264::KeyChunk CFileH264::RefineSeek(uint64_t us, KeyChunk key) {
    // Back to a key frame at or before the time, then forward while the next
    // one is still at or before it: the picture shown is never later than
    // the time asked, and as close to it as a key frame allows.
    while (key.head.time > us) {
        std::optional<KeyChunk> earlier = FindPrevKeyFrame(key.offset);
        if (!earlier) break;
        key = *earlier;
    }
    while (key.head.time <= us) {
        std::optional<KeyChunk> later = FindNextKeyFrame(key.offset + key.head.total);
        if (!later || later->head.time > us) break;
        key = *later;
    }
    return key;
}

std::optional<CFileH264::KeyChunk> CFileH264::SeekTo(uint64_t us) {
    if (m_fd < 0 || us < m_fileInfo.firstPts || us > m_fileInfo.lastPts) return std::nullopt;
    m_backwardStepping = false;
    std::optional<KeyChunk> key;
    if (const auto known = m_keyFrames.Near(us, kOneSecond)) key = KeyChunkAt(known->offset);
    if (!key) {
        const uint64_t span = m_dataEnd - h264rec::kDataStart;
        const uint64_t first = m_fileInfo.firstPts, last = m_fileInfo.lastPts;
        const uint64_t estimate =
            last == first ? h264rec::kDataStart
                          : h264rec::kDataStart + static_cast<uint64_t>(static_cast<double>(us - first) /
                                                                        static_cast<double>(last - first) *
                                                                        static_cast<double>(span));
        key = FindNextKeyFrame(estimate);
        if (!key) key = FindPrevKeyFrame(estimate);
    }
    if (!key) return std::nullopt;
    const KeyChunk settled = RefineSeek(us, *key);
    m_chunkPosition = settled.offset;
    EmptyBuffer(settled.offset);
    return settled;
}

int CFileH264::SeekIFrame(uint64_t us, int) {
    CAutoLock lock(&m_lock);
    return SeekTo(us) ? 0 : 1;
}

uint64_t CFileH264::SeekIFrameAndGetPts(uint64_t us) {
    CAutoLock lock(&m_lock);
    const std::optional<KeyChunk> key = SeekTo(us);
    return key ? key->head.time : us;
}

bool CFileH264::ReadKeyFrameAt(uint64_t offset, ZIDERO_FRAME* frame, ZIDERO_FRAME* info, KeyChunk& key) {
    const std::optional<KeyChunk> found = KeyChunkAt(offset);
    if (!found) return false;
    const size_t data = static_cast<size_t>(found->head.total - h264rec::kVideoHeadSize);
    if (data > m_buffer.size()) m_buffer.resize(data);
    if (!PreadAll(offset + h264rec::kVideoHeadSize, m_buffer.data(), data)) return false;
    key = *found;
    frame->pts = key.head.time;
    frame->type = ZIDERO_FRAME_KEY_VIDEO;
    frame->size = key.head.videoSize;
    frame->data = m_buffer.data() + key.head.infoSize;
    if (info != nullptr) info->size = 0, info->data = nullptr;
    FillInfo({m_buffer.data(), key.head.infoSize}, key.head.time, info);
    // The buffer now holds the key frame; reading resumes at its chunk.
    EmptyBuffer(offset);
    return true;
}

int CFileH264::BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) {
    CAutoLock lock(&m_lock);
    if (m_fd < 0 || m_backwardStepping) return 1;
    std::optional<KeyChunk> next;
    if (!m_forwardStepping) {
        m_forwardStepping = true;
        next = FindNextKeyFrame(m_chunkPosition);
    } else {
        next = FindNextKeyFrame(m_step.offset + m_step.head.total);
    }
    if (!next) return 1;
    m_step = *next;
    return ReadKeyFrameAt(m_step.offset, frame, info, m_step) ? 0 : 1;
}

int CFileH264::ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) {
    CAutoLock lock(&m_lock);
    if (m_fd < 0) return 1;
    m_forwardStepping = false;
    if (!m_backwardStepping) {
        m_backwardStepping = true;
        std::optional<KeyChunk> key = FindNextKeyFrame(m_chunkPosition);
        if (!key) key = FindPrevKeyFrame(m_chunkPosition);
        if (!key) return 1;
        m_step = *key;
        return ReadKeyFrameAt(m_step.offset, frame, info, m_step) ? 0 : 1;
    }
    if (m_step.backDistance == 0 || m_step.backDistance >= m_step.offset ||
        m_step.offset - m_step.backDistance < h264rec::kDataStart)
        return 1;
    KeyChunk previous;
    if (!ReadKeyFrameAt(m_step.offset - m_step.backDistance, frame, info, previous)) return 1;
    m_step = previous;
    return 0;
}
