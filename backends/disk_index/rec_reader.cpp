/*
 * Reads one recording data file: a header, three parameter blocks, an index of key frames and a
 * chain of chunks linked by previous and next offsets. Opening loads the index of a finished file,
 * or rebuilds the header's counts and end time by walking the chunks of one still being written,
 * and then rests on the first key chunk. The seeks move that current chunk, held in currentOffset_
 * and current_, and ReadFrameData copies its payload without moving. position_ is the last index
 * entry used and can lag behind the current chunk, because steps along the chain do not update it.
 */
#include "backends/disk_index/rec_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "backends/disk_index/disk_console.h"
#include "platform/core/byte_reader.h"

namespace {

// The area an unfinalised file reserves for its index.
constexpr size_t kRecReadRecoveryIndexBytes = kMaxKeyIndexEntries * kKeyIndexEntrySize;
// Key positions more than this after the time found move on to the next one.
constexpr uint64_t kRecReadFarGapUs = 300'000'000;
// Re-reads of an invalid chunk of a file still being written: the chunk
// found by time, and any other.
constexpr int kRecReadTimeRetries = 255;
constexpr int kRecReadStepRetries = 1;

// Subtracts the smaller from the larger, since an unsigned difference below zero would wrap to a
// huge distance.
uint64_t RecReadDistance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

bool IsValidChunkFourcc(uint32_t fourcc) {
    return fourcc == kFourccKeyVideo || fourcc == kFourccVideo || fourcc == kFourccAudio ||
           fourcc == kFourccInformation;
}

bool IsVideoFourcc(uint32_t fourcc) { return fourcc == kFourccKeyVideo || fourcc == kFourccVideo; }

// Closing first means a failed open leaves the reader closed rather than still on the earlier
// file.
bool CRecReader::Open(const char* path) {
    Close();
    std::unique_ptr<core::RandomAccessSource> source =
        path == nullptr ? nullptr : core::RandomAccessSource::OpenFile(path);
    if (source == nullptr) {
        DiskConsolePrintf("%s --- %d ,fopen is failed pFilePath =%s\n", kRecReadSource, __LINE__,
                          path == nullptr ? "" : path);
        return false;
    }
    return OpenSource(std::move(source), path);
}

bool CRecReader::OpenSource(std::unique_ptr<core::RandomAccessSource> source, const char* path) {
    Close();
    if (source == nullptr) return false;
    source_ = std::move(source);
    // The order matters: the header sets finalised_, which picks the way the index is obtained,
    // and the seek needs a filled index_. The path serves only the log message.
    const bool indexed = ReadHeaderAndBlocks() &&
                         (finalised_ ? ReadFinalisedIndex() : RecoverUnfinalised());
    if (!indexed || header_.firstChunkOffset > source_->Size() || Seek(kFirstKey, 0) != 0) {
        DiskConsolePrintf("%s --- %d ,open is failed pFilePath =%s\n", kRecReadSource, __LINE__,
                          path == nullptr ? "" : path);
        Close();
        return false;
    }
    return true;
}

void CRecReader::Close() {
    source_.reset();
    finalised_ = false;
    header_ = {};
    videoBlock_.fill(0);
    audioBlock_.fill(0);
    thirdBlock_.fill(0);
    index_.clear();
    index_.shrink_to_fit();
    position_ = 0;
    currentOffset_ = 0;
    current_ = {};
}

// The reads must keep the file's field order. After the 12 skipped bytes, dataEnd lies at byte 12,
// recorderFlag at 16, indexOffset at 48, firstChunkOffset at 52 and the two 64-bit times at 56 and
// 64.
bool CRecReader::ReadHeaderAndBlocks() {
    uint8_t bytes[kDataFileHeaderSize];
    if (source_->ReadAt(0, bytes, sizeof bytes) != sizeof bytes) return false;
    core::ByteReader in(bytes, sizeof bytes);
    DataFileHeader& h = header_;
    const bool parsed = in.Skip(12) && in.ReadU32(h.dataEnd) && in.ReadU32(h.recorderFlag) &&
                        in.ReadU32(h.indexCount) && in.ReadU32(h.videoFrames) &&
                        in.ReadU32(h.audioBlockFlag) && in.ReadU32(h.thirdBlockFlag) &&
                        in.ReadU32(h.videoBlockOffset) && in.ReadU32(h.audioBlockOffset) &&
                        in.ReadU32(h.thirdBlockOffset) && in.ReadU32(h.indexOffset) &&
                        in.ReadU32(h.firstChunkOffset) && in.ReadU64(h.fileStartUs) &&
                        in.ReadU64(h.fileEndUs);
    if (!parsed) return false;
    finalised_ = h.recorderFlag == 0;
    // All three blocks must be readable in full, even when the header's flags say that a block is
    // not valid.
    return source_->ReadAt(h.videoBlockOffset, videoBlock_.data(), videoBlock_.size()) ==
               videoBlock_.size() &&
           source_->ReadAt(h.audioBlockOffset, audioBlock_.data(), audioBlock_.size()) ==
               audioBlock_.size() &&
           source_->ReadAt(h.thirdBlockOffset, thirdBlock_.data(), thirdBlock_.size()) ==
               thirdBlock_.size();
}

std::vector<KeyIndexEntry> CRecReader::ParseIndexEntries(const std::vector<uint8_t>& bytes,
                                                         size_t count) const {
    std::vector<KeyIndexEntry> entries;
    core::ByteReader in(bytes.data(), bytes.size());
    for (size_t i = 0; i < count; ++i) {
        KeyIndexEntry entry;
        // An entry takes 24 bytes, 4 of them skipped. Parsing ends at the first incomplete one, so
        // the result can be shorter than count.
        if (!(in.ReadU32(entry.fourcc) && in.ReadU32(entry.videoNumber) &&
              in.ReadU32(entry.offset) && in.Skip(4) && in.ReadU64(entry.timeUs)))
            break;
        entries.push_back(entry);
    }
    return entries;
}

bool CRecReader::ReadFinalisedIndex() {
    // Checking the count first bounds the allocation below, and refusing 0 keeps index_ from being
    // empty, which the seeks rely on when they take its first or last entry.
    if (header_.indexCount < 1 || header_.indexCount > kMaxKeyIndexEntries) {
        DiskConsolePrintf("%s --- %d ,index count %u is out of range\n", kRecReadSource, __LINE__,
                          header_.indexCount);
        return false;
    }
    std::vector<uint8_t> bytes(header_.indexCount * kKeyIndexEntrySize);
    if (source_->ReadAt(header_.indexOffset, bytes.data(), bytes.size()) != bytes.size())
        return false;
    index_ = ParseIndexEntries(bytes, header_.indexCount);
    return true;
}

bool CRecReader::RecoverUnfinalised() {
    // The start time is the lower bound for chunk times in the walk below, so a file without one
    // cannot be recovered.
    if (header_.fileStartUs == 0) return false;
    std::vector<uint8_t> bytes(kRecReadRecoveryIndexBytes);
    // A short read gives the whole entries read and nothing of the rest.
    bytes.resize(source_->ReadAt(header_.indexOffset, bytes.data(), bytes.size()));
    std::vector<KeyIndexEntry> entries = ParseIndexEntries(bytes, kMaxKeyIndexEntries);
    // The rest of the reserved area need not hold entries yet: the first one that is not a key
    // video chunk ends the list, and everything after it is dropped.
    const auto firstOther = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.fourcc != kFourccKeyVideo;
    });
    entries.erase(firstOther, entries.end());

    uint32_t audioFirstWord = 0;
    std::memcpy(&audioFirstWord, audioBlock_.data(), sizeof audioFirstWord);
    // A non-zero first word in the audio block stands in for the header's flags here and makes
    // BlockValid accept blocks 2 and 3 alike. Otherwise the flags stay as read.
    if (audioFirstWord != 0) {
        header_.audioBlockFlag = 0x0FFFFFFF;
        header_.thirdBlockFlag = 0x0FFFFFFF;
    }
    // The header's end is rebuilt, never taken from a file still being written.
    header_.fileEndUs = 0;
    const uint64_t size = source_->Size();
    // Tries the newest entry first and goes back until one leads to a video chunk with a usable
    // time. With 10 entries, if entry 9 points at data not yet written and entry 8 is good, resize
    // keeps 9 entries. Starting near the end also avoids walking the whole file.
    for (size_t e = entries.size(); e-- > 0;) {
        // Counting restarts from each entry tried, so a failed attempt leaves nothing behind. The
        // walk counts the key chunk itself: a videoNumber of 100 with three video chunks from
        // there on gives 103.
        header_.videoFrames = entries[e].videoNumber;
        uint64_t offset = entries[e].offset;
        ChunkHeader chunk;
        while (ReadChunkHeader(offset, chunk) == 0 && IsValidChunkFourcc(chunk.fourcc) &&
               chunk.timestampUs >= header_.fileStartUs) {
            // Chunks of each valid kind extend the data end, but only video moves the file's end
            // time.
            header_.dataEnd = chunk.nextOffset;
            if (IsVideoFourcc(chunk.fourcc)) {
                ++header_.videoFrames;
                header_.fileEndUs = chunk.timestampUs;
            }
            // Only a chunk further on and inside the file continues the walk.
            if (chunk.nextOffset <= offset || chunk.nextOffset >= size) break;
            offset = chunk.nextOffset;
        }
        // The end time doubles as the success mark: it was cleared before the loop, and only a
        // video chunk sets it.
        if (header_.fileEndUs != 0) {
            entries.resize(e + 1);
            header_.indexCount = static_cast<uint32_t>(entries.size());
            index_ = std::move(entries);
            return true;
        }
    }
    DiskConsolePrintf("%s --- %d ,no readable chunk behind the index\n", kRecReadSource, __LINE__);
    return false;
}

// Returns 5 for an offset past the end and 6 for a header that cannot be read whole; out is
// written only on success. The fields take 32 bytes: the links at 4 and 8, the payload length at
// 16, the time at 24.
int CRecReader::ReadChunkHeader(uint64_t offset, ChunkHeader& out) {
    if (offset > source_->Size()) return 5;
    uint8_t bytes[kChunkHeaderSize];
    if (source_->ReadAt(offset, bytes, sizeof bytes) != sizeof bytes) return 6;
    core::ByteReader in(bytes, sizeof bytes);
    ChunkHeader chunk;
    const bool parsed = in.ReadU32(chunk.fourcc) && in.ReadU32(chunk.prevOffset) &&
                        in.ReadU32(chunk.nextOffset) && in.Skip(4) &&
                        in.ReadU32(chunk.payloadLength) && in.Skip(4) &&
                        in.ReadU64(chunk.timestampUs);
    if (!parsed) return 6;
    out = chunk;
    return 0;
}

// retries does not count the first read, so 1 allows two reads. Only an unknown fourcc in an
// unfinished file is read again, as its writer may still fill it in; a failed read returns at
// once. A result of -1 has already overwritten out, so callers pass a local chunk and commit it on
// success.
int CRecReader::ReadValidChunk(uint64_t offset, int retries, ChunkHeader& out) {
    for (int attempt = 0;; ++attempt) {
        const int result = ReadChunkHeader(offset, out);
        if (result != 0) return result;
        if (IsValidChunkFourcc(out.fourcc)) return 0;
        if (finalised_ || attempt >= retries) return -1;
    }
}

// position_ moves even when the chunk cannot be read, while the current chunk changes only on
// success. The internal -1 becomes 6, so callers of Seek see no negative result.
int CRecReader::EnterKeyEntry(int position) {
    position_ = position;
    const uint32_t offset = index_[static_cast<size_t>(position)].offset;
    ChunkHeader chunk;
    const int result = ReadValidChunk(offset, kRecReadStepRetries, chunk);
    if (result != 0) return result < 0 ? 6 : result;
    currentOffset_ = offset;
    current_ = chunk;
    return 0;
}

int CRecReader::Seek(int kind, int n) {
    if (!IsOpen()) return 1;
    switch (kind) {
        case kPrevVideo: return StepVideo(false, n);
        case kNextVideo: return StepVideo(true, n);
        case kFirstKey: return EnterKeyEntry(0);
        case kLastKey: return EnterKeyEntry(static_cast<int>(index_.size()) - 1);
        case kKeysBack: return StepKeys(false, n);
        case kKeysForward: return StepKeys(true, n);
        default: return 4;
    }
}

// Works from the current chunk's links, because position_ may be out of date after video steps; it
// only gives the search a nearby starting point. Returns 2 when no key lies ahead and 3 when none
// lies behind, with the current chunk unchanged.
int CRecReader::StepKeys(bool forward, int n) {
    const int count = static_cast<int>(index_.size());
    const int last = count - 1;
    int j = std::clamp(position_, 0, last);
    if (forward) {
        const uint32_t next = current_.nextOffset;
        if (next <= currentOffset_) {
            position_ = last;
            return 2;
        }
        // j: the first entry not before the next chunk.
        while (j > 0 && index_[static_cast<size_t>(j - 1)].offset >= next) --j;
        while (j < count && index_[static_cast<size_t>(j)].offset < next) ++j;
        if (j == count) {
            position_ = last;
            return 2;
        }
        // With keys at offsets 100, 500 and 900 and a next chunk at 400, j is 1: n = 1 enters the
        // key at 500, n = 2 the one at 900, and a larger n stops there too. The 64-bit sum cannot
        // overflow for a large n.
        const int target = static_cast<int>(std::clamp<int64_t>(int64_t{j} + n - 1, 0, last));
        // An index out of file order must not step back: that is the end.
        if (index_[static_cast<size_t>(target)].offset <= currentOffset_) {
            position_ = last;
            return 2;
        }
        return EnterKeyEntry(target);
    }
    const uint32_t prev = current_.prevOffset;
    if (prev >= currentOffset_) {
        position_ = 0;
        return 3;
    }
    // j: the first entry after the previous chunk.
    while (j > 0 && index_[static_cast<size_t>(j - 1)].offset > prev) --j;
    while (j < count && index_[static_cast<size_t>(j)].offset <= prev) ++j;
    if (j == 0) {
        position_ = 0;
        return 3;
    }
    // With the same keys and a previous chunk at 800, j is 2, so n = 1 enters the key at 500 and a
    // larger n the first key.
    const int target = static_cast<int>(std::clamp<int64_t>(int64_t{j} - n, 0, last));
    if (index_[static_cast<size_t>(target)].offset >= currentOffset_) {
        position_ = 0;
        return 3;
    }
    return EnterKeyEntry(target);
}

// Other chunks on the way are passed over uncounted, and n below 1 counts as 1. Each video chunk
// reached becomes current at once, so asking for 3 with only 2 ahead returns 2 but leaves the
// reader two frames further on.
int CRecReader::StepVideo(bool forward, int n) {
    uint32_t offset = currentOffset_;
    ChunkHeader chunk = current_;
    for (int stepped = 0; stepped < std::max(n, 1);) {
        const uint32_t target = forward ? chunk.nextOffset : chunk.prevOffset;
        // Each link must lead strictly onwards in the chosen direction, so links that form a loop
        // end the walk instead of repeating it.
        if (forward ? target <= offset || target >= source_->Size() : target >= offset)
            return forward ? 2 : 3;
        const int result = ReadValidChunk(target, kRecReadStepRetries, chunk);
        if (result < 0) return forward ? 2 : 3;
        if (result != 0) return result;
        offset = target;
        if (IsVideoFourcc(chunk.fourcc)) {
            ++stepped;
            currentOffset_ = offset;
            current_ = chunk;
        }
    }
    return 0;
}

// Stops at the very next chunk of any valid kind, where StepVideo would pass over audio and
// information. The current chunk stays put unless the result is 0.
int CRecReader::NextChunk() {
    if (!IsOpen()) return 1;
    const uint32_t next = current_.nextOffset;
    // The last chunk's next offset is the end of the data: nothing follows.
    if (next <= currentOffset_ || next >= source_->Size()) return 2;
    ChunkHeader chunk;
    const int result = ReadValidChunk(next, kRecReadStepRetries, chunk);
    if (result < 0) return 2;
    if (result != 0) return result;
    currentOffset_ = next;
    current_ = chunk;
    return 0;
}

// A time outside the file still places the reader, on the first key with result 3 or on the last
// with result 2, so these two do not mean that the seek failed.
int CRecReader::SeekTime(uint64_t timeUs) {
    if (!IsOpen()) return 1;
    const int last = static_cast<int>(index_.size()) - 1;
    int position = 0;
    int outcome = 0;
    if (timeUs < header_.fileStartUs) {
        outcome = 3;
    } else if (timeUs > header_.fileEndUs) {
        position = last;
        outcome = 2;
    } else if (timeUs <= index_.front().timeUs) {
        position = 0;
    } else if (timeUs >= index_.back().timeUs) {
        position = last;
    } else {
        // m: the last entry whose time is not after t.
        int low = 0;
        int high = last;
        while (low < high) {
            // Rounding up is needed because low = mid must make progress: for low 3 and high 4,
            // rounding down would give 3 again and never finish.
            const int mid = low + (high - low + 1) / 2;
            if (index_[static_cast<size_t>(mid)].timeUs <= timeUs) low = mid;
            else high = mid - 1;
        }
        position = low;
        const uint64_t at = index_[static_cast<size_t>(low)].timeUs;
        if (at < timeUs && low < last) {
            const uint64_t after = index_[static_cast<size_t>(low + 1)].timeUs;
            const bool farGap = timeUs - at > kRecReadFarGapUs;
            const bool sameSecond = after / 1'000'000 == timeUs / 1'000'000;
            const bool nearer = RecReadDistance(after, timeUs) < RecReadDistance(at, timeUs);
            // With keys at 10 s and 14 s, 11 s stays on the first and 13 s moves on, being nearer.
            // With keys at 14.1 s and 14.9 s, 14.3 s also moves on, because the later key shares
            // its second. An equal distance keeps the earlier key unless another rule applies.
            if (farGap || sameSecond || nearer) position = low + 1;
        }
    }
    position_ = position;
    const uint32_t offset = index_[static_cast<size_t>(position)].offset;
    ChunkHeader chunk;
    const int result = ReadValidChunk(offset, kRecReadTimeRetries, chunk);
    // 9 tells a chunk that stayed invalid through the retries from the read errors 5 and 6.
    if (result < 0) return 9;
    if (result != 0) return result;
    currentOffset_ = offset;
    current_ = chunk;
    return outcome;
}

int CRecReader::ReadFrameData(_frame_info_av& frame) {
    if (!IsOpen()) return 1;
    const uint32_t fourcc = current_.fourcc;
    frame.frameType = IsVideoFourcc(fourcc)        ? 1
                      : fourcc == kFourccAudio       ? 2
                      : fourcc == kFourccInformation ? 3
                                                     : 0;
    const uint32_t length = current_.payloadLength;
    if (length > kDiskvalePayloadMax) return 7;
    // A payload reaching past the end fails before the buffer is touched.
    const uint64_t payloadOffset = uint64_t{currentOffset_} + kChunkHeaderSize;
    // The sum is made in 64 bits, so an offset near the 32-bit limit cannot wrap and pass this
    // test. By now frameType is set, but size, time and key flag are not.
    if (frame.payload == nullptr || payloadOffset + length > source_->Size()) return 6;
    frame.size = length;
    frame.timestampUs = current_.timestampUs;
    frame.keyFlag = fourcc != kFourccVideo ? 1 : 0;
    return source_->ReadAt(payloadOffset, frame.payload, length) == length ? 0 : 6;
}

// Video is judged by its frame count, the other two by their flags. Close clears the header, so a
// closed reader has no valid block.
bool CRecReader::BlockValid(int block) const {
    switch (block) {
        case 1: return header_.videoFrames != 0;
        case 2: return header_.audioBlockFlag != 0;
        case 3: return header_.thirdBlockFlag != 0;
        default: return false;
    }
}

int CRecReader::GetVideoBlock(uint8_t (&out)[kVideoBlockSize]) const {
    if (!IsOpen()) return 1;
    std::memcpy(out, videoBlock_.data(), videoBlock_.size());
    return 0;
}

int CRecReader::GetAudioBlock(uint8_t (&out)[kAudioBlockSize]) const {
    if (!IsOpen()) return 1;
    std::memcpy(out, audioBlock_.data(), audioBlock_.size());
    return 0;
}

int CRecReader::GetThirdBlock(uint8_t (&out)[kAudioBlockSize]) const {
    if (!IsOpen()) return 1;
    std::memcpy(out, thirdBlock_.data(), thirdBlock_.size());
    return 0;
}

// Whole seconds are cut, not rounded: 1,999,999 µs gives 1. For an unfinished file the end is the
// last video time found at opening and does not follow later writing.
int CRecReader::GetTimeRange(uint32_t& start, uint32_t& end) const {
    if (!IsOpen()) return 1;
    start = static_cast<uint32_t>(header_.fileStartUs / 1'000'000);
    end = static_cast<uint32_t>(header_.fileEndUs / 1'000'000);
    return 0;
}
