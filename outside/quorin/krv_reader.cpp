/*
 * Opens a recording, builds each channel's list of key frames, then serves records in file order
 * and seeks by time. Opening decodes the header and takes the key index if it proves right, or
 * else walks all records. Scanning and reading both go through NextRecord, which steps over
 * damage, and small reads share one cached block. The read position and that block are per-reader
 * state that calls change without locking.
 */
#include "outside/quorin/krv_reader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <deque>
#include <cstring>

#include "foundation/picture_timeline/picture_timeline.h"
#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"

namespace {

constexpr size_t kBlockSize = 64 * 1024;
// How many of a channel's last pictures its last placed time comes from.
constexpr size_t kTailPictures = 60;
// The sync word as it lies in the file, lowest byte first, for searching raw bytes.
constexpr uint8_t kSyncBytes[4] = {static_cast<uint8_t>(quorin::kSyncWord), static_cast<uint8_t>(quorin::kSyncWord >> 8),
                                   static_cast<uint8_t>(quorin::kSyncWord >> 16),
                                   static_cast<uint8_t>(quorin::kSyncWord >> 24)};

bool PreadAll(int fd, uint64_t offset, uint8_t* out, size_t count) {
    // A short read counts as failure, so callers never use a partly filled buffer.
    return core::ReadAt(fd, offset, out, count).bytes == count;
}

}  // namespace

KrvReader::~KrvReader() { close(fd_); }

int KrvReader::Open(const char* path, std::unique_ptr<KrvReader>& out) {
    uint64_t size = 0;
    const int fd = core::OpenRegularFile(path, &size);
    if (fd < 0) return KRV_E_OPEN;
    // From here the reader owns the descriptor, and every early return closes it through the
    // destructor.
    std::unique_ptr<KrvReader> reader(new KrvReader(fd));
    reader->fileSize_ = size;
    if (reader->fileSize_ < quorin::kHeaderSize) return KRV_E_FORMAT;
    if (!PreadAll(fd, 0, reader->headerBytes_.data(), quorin::kHeaderSize)) return KRV_E_OPEN;
    if (!quorin::DecodeHeader(reader->headerBytes_, reader->header_)) return KRV_E_FORMAT;
    // Needed before the index or the records are looked at, as ReadAt copies into this block
    // without sizing it.
    reader->block_.resize(kBlockSize);
    // Until an index is accepted, the whole file counts as record data.
    reader->dataEnd_ = reader->fileSize_;
    if (!reader->TakeIndex()) reader->ScanRecords();
    out = std::move(reader);
    return 0;
}

bool KrvReader::TakeIndex() {
    const quorin::KrvHeader& header = header_;
    if (!header.finished || header.indexOffset < quorin::kHeaderSize || header.indexOffset > fileSize_) return false;
    // Widened first: 32-bit arithmetic would wrap for large entry counts.
    const uint64_t length = uint64_t{header.indexEntries} * quorin::kIndexEntrySize;
    // Subtracting from the file size cannot wrap, since the offset was checked above. It also
    // bounds the allocation below by the size of the file.
    if (length > fileSize_ - header.indexOffset) return false;
    std::vector<uint8_t> bytes(length);
    if (!PreadAll(fd_, header.indexOffset, bytes.data(), bytes.size())) return false;
    std::vector<quorin::IndexEntry> entries;
    if (quorin::Crc32(bytes) != header.indexCrc || !quorin::DecodeIndex(bytes, entries)) return false;
    // The index's own check word does not vouch for the records it names: an
    // entry that does not lead to its key frame makes the index damaged, so
    // the records are scanned instead and a seek never lands on nothing.
    dataEnd_ = header.indexOffset;
    // IsKeyFrameAt measures against dataEnd_, so that had to be set to the index's start before
    // this loop.
    for (const quorin::IndexEntry& entry : entries) {
        if (!IsKeyFrameAt(entry)) {
            // Drops the entries accepted so far, since the scan appends to the same lists and
            // would repeat them.
            for (ChannelState& channel : channels_) channel.keyFrames.clear();
            dataEnd_ = fileSize_;
            return false;
        }
        channels_[entry.channel].keyFrames.push_back({entry.offset, entry.pts});
    }
    for (int c = 0; c < quorin::kChannels; ++c) {
        ChannelState& channel = channels_[c];
        channel.hasVideo = !channel.keyFrames.empty();
        channel.firstVideoPts = header.channels[c].firstVideoPts;
        channel.lastVideoPts = header.channels[c].lastVideoPts;
    }
    usedIndex_ = true;
    return true;
}

bool KrvReader::IsKeyFrameAt(const quorin::IndexEntry& entry) {
    uint8_t bytes[quorin::kRecordHeadSize];
    quorin::RecordHead head;
    // The order matters: the offset is known to be below dataEnd_ before it is subtracted, so the
    // unsigned difference cannot wrap.
    if (entry.offset < quorin::kHeaderSize || entry.offset >= dataEnd_ ||
        dataEnd_ - entry.offset < quorin::kRecordHeadSize || !ReadAt(entry.offset, bytes, sizeof bytes) ||
        !quorin::DecodeRecordHead(bytes, head))
        return false;
    // The payload must also end before dataEnd_, and channel, type and time must all agree with
    // the entry.
    return head.payloadLength <= dataEnd_ - entry.offset - quorin::kRecordHeadSize &&
           head.channel == entry.channel && head.type == KRV_TYPE_KEY_VIDEO && head.pts == entry.pts;
}

// Rebuilds from the records what the index would have given: key frame lists and first and last
// video times. Payloads are skipped, not decoded.
void KrvReader::ScanRecords() {
    uint64_t offset = quorin::kHeaderSize;
    quorin::RecordHead head;
    // Each channel's first and last pictures' times: its first and last
    // times are the placed ones (foundation/picture_timeline), not a stray
    // stamp of either.
    std::array<std::vector<uint64_t>, quorin::kChannels> heads;
    std::array<std::deque<uint64_t>, quorin::kChannels> tails;
    std::array<size_t, quorin::kChannels> pictures{};
    while (NextRecord(offset, head)) {
        if (head.channel < quorin::kChannels && head.type <= KRV_TYPE_VIDEO) {
            ChannelState& channel = channels_[head.channel];
            // These raw stamps remain the channel's times if no placed span is found below.
            if (!channel.hasVideo) channel.firstVideoPts = head.pts;
            channel.hasVideo = true;
            channel.lastVideoPts = head.pts;
            if (head.type == KRV_TYPE_KEY_VIDEO) channel.keyFrames.push_back({offset, head.pts});
            if (heads[head.channel].size() < picturetimeline::kPicturesJudged) heads[head.channel].push_back(head.pts);
            tails[head.channel].push_back(head.pts);
            ++pictures[head.channel];
            // Keeps a sliding window: the 61st picture pushes out the first.
            if (tails[head.channel].size() > kTailPictures) tails[head.channel].pop_front();
        }
        // NextRecord leaves the offset on the record it found, so the caller steps over it. A
        // record at 2048 with 100 payload bytes leads to 2048 + 32 + 100 = 2180.
        offset += quorin::kRecordHeadSize + head.payloadLength;
    }
    for (int c = 0; c < quorin::kChannels; ++c) {
        const std::vector<uint64_t> tail(tails[c].begin(), tails[c].end());
        // The header's rate is in thousandths, so 25000 becomes 25.0 before it is weighed against
        // the channel's first times.
        const auto span = picturetimeline::PlacedSpanOf(
            heads[c], tail,
            picturetimeline::IntervalOfRate(
                picturetimeline::PaceRate(header_.channels[c].frameRateMilli / 1000.0, heads[c])),
                                                        pictures[c]);
        if (!span) continue;
        channels_[c].firstVideoPts = span->first;
        channels_[c].lastVideoPts = span->last;
    }
}

// Finds the first valid record at or after `offset` and moves `offset` to its start, not past it.
// Returns false at the end of the data, on a failed read, or for a record whose payload is cut
// off.
bool KrvReader::NextRecord(uint64_t& offset, quorin::RecordHead& head) {
    uint8_t bytes[quorin::kRecordHeadSize];
    while (offset < dataEnd_ && dataEnd_ - offset >= quorin::kRecordHeadSize) {
        if (!ReadAt(offset, bytes, sizeof bytes)) return false;
        if (quorin::DecodeRecordHead(bytes, head)) {
            // A record cut by the end of the file ends the data.
            return head.payloadLength <= dataEnd_ - offset - quorin::kRecordHeadSize;
        }
        // Damage: look for the next sync word in the following bytes.
        uint64_t from = offset + 1;
        bool found = false;
        std::vector<uint8_t> window;
        while (!found && from < dataEnd_ && dataEnd_ - from >= quorin::kRecordHeadSize) {
            const size_t span = static_cast<size_t>(std::min<uint64_t>(kBlockSize, dataEnd_ - from));
            window.resize(span);
            if (!ReadAt(from, window.data(), span)) return false;
            // Finds only a candidate, as payload bytes can happen to equal the sync word. The
            // outer loop decodes the head there, and its CRC decides; if it fails, the search
            // resumes one byte later.
            const auto at = std::search(window.begin(), window.end(), std::begin(kSyncBytes), std::end(kSyncBytes));
            if (at != window.end()) {
                from += static_cast<uint64_t>(at - window.begin());
                found = true;
            } else {
                // Steps back three bytes so a sync word split across two windows is still found: a
                // 65536-byte window advances by 65533.
                from += span > 3 ? span - 3 : span;
            }
        }
        if (!found) return false;
        offset = from;
    }
    return false;
}

bool KrvReader::ReadAt(uint64_t offset, void* out, size_t count) {
    if (count == 0) return true;
    // Written as a subtraction to avoid wrapping; it also makes the sums below fit.
    if (offset > fileSize_ || count > fileSize_ - offset) return false;
    auto* bytes = static_cast<uint8_t*>(out);
    // Large reads go straight to the caller's buffer and leave the cached block as it was.
    if (count > kBlockSize / 2) return PreadAll(fd_, offset, bytes, count);
    if (offset < blockAt_ || offset + count > blockAt_ + blockFill_) {
        // The block starts at the requested offset, which suits reading forwards. It always holds
        // `count` bytes, as count is at most half a block and was checked against the file's end.
        const size_t fill = static_cast<size_t>(std::min<uint64_t>(kBlockSize, fileSize_ - offset));
        // Marks the block empty first, so a failed read cannot leave half-overwritten bytes
        // counted as valid.
        blockFill_ = 0;
        if (!PreadAll(fd_, offset, block_.data(), fill)) return false;
        blockAt_ = offset;
        blockFill_ = fill;
    }
    memcpy(bytes, block_.data() + (offset - blockAt_), count);
    return true;
}

int KrvReader::SetVideo(int channel, av_attr_s& attributes) const {
    if (channel < 0 || channel >= quorin::kChannels) return KRV_E_ARGUMENT;
    const ChannelState& state = channels_[channel];
    // The mask alone is not enough: a channel marked as recorded but without a key frame has
    // nowhere to start decoding.
    if ((header_.channelMask & (1u << channel)) == 0 || state.keyFrames.empty()) return KRV_E_CHANNEL;
    const quorin::ChannelSummary& summary = header_.channels[channel];
    attributes = av_attr_s{};
    attributes.width = summary.width;
    attributes.height = summary.height;
    attributes.frameRateMilli = summary.frameRateMilli;
    attributes.channel = static_cast<uint32_t>(channel);
    attributes.audioRate = 8000;
    attributes.audioChannels = 1;
    attributes.firstPts = state.firstVideoPts;
    // Times are unsigned, so a last time before the first would wrap to a huge duration; it gives
    // 0 instead.
    attributes.duration = state.lastVideoPts >= state.firstVideoPts ? state.lastVideoPts - state.firstVideoPts : 0;
    return 0;
}

int KrvReader::ReadFrame(uint8_t* buffer, unsigned int& size, int& channel, int& type, uint64_t& pts,
                         uint64_t& secondTime) {
    quorin::RecordHead head;
    for (;;) {
        // Works on position_ itself, so damage stepped over once is not searched again by the next
        // call.
        if (!NextRecord(position_, head)) return KRV_E_END;
        if (head.channel < quorin::kChannels && head.type <= KRV_TYPE_INFO) break;
        position_ += quorin::kRecordHeadSize + head.payloadLength;  // a kind this reader does not know
    }
    // Returns before position_ moves past the record, so a retry with the reported size gets the
    // same one.
    if (head.payloadLength > size) {
        size = head.payloadLength;
        return KRV_E_TOO_SMALL;
    }
    // A failed read also leaves the position and all outputs as they were.
    if (!ReadAt(position_ + quorin::kRecordHeadSize, buffer, head.payloadLength)) return KRV_E_IO;
    position_ += quorin::kRecordHeadSize + head.payloadLength;
    size = head.payloadLength;
    channel = head.channel;
    type = head.type;
    pts = head.pts;
    secondTime = head.secondTime;
    return 0;
}

int KrvReader::SeekFirstKeyFrame(int channel, uint64_t us) {
    if (channel < 0 || channel >= quorin::kChannels) return KRV_E_ARGUMENT;
    const std::vector<KeyFrame>& keys = channels_[channel].keyFrames;
    if (keys.empty()) return KRV_E_CHANNEL;
    // Key frames are in file order, and so in time order within a channel.
    auto after = std::upper_bound(keys.begin(), keys.end(), us,
                                  [](uint64_t time, const KeyFrame& key) { return time < key.pts; });
    // Only the position changes; the record is read by the next ReadFrame, which then continues
    // with all channels from there.
    position_ = after == keys.begin() ? keys.front().offset : std::prev(after)->offset;
    return 0;
}
