/*
 * Builds a recording by appending to a temporary file and renaming it to the target at the end.
 * Open comes first, then WriteRecord as often as needed, then Finish or LeaveUnfinished. Write
 * moves offset_ along with the bytes appended, so WriteRecord can note in keys_ where a key frame
 * starts and Finish can turn those notes into the index. A failed write sets failed_, which blocks
 * further appends until the next Open.
 */
#include "outside/quorin/krv_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "outside/quorin/include/quorin.h"
#include "platform/core/atomic_file.h"
#include "platform/core/fd_io.h"

namespace quorin {

KrvWriter::~KrvWriter() { Abandon(); }

bool KrvWriter::Open(const std::string& path, const KrvHeader& header) {
    Abandon();
    fd_ = core::CreateTemporaryBeside(path, temporary_);
    if (fd_ < 0) return false;
    path_ = path;
    header_ = header;
    // Whatever index fields and video times the caller's header carries are reset, so on disk the
    // file counts as unfinished until Finish rewrites the header.
    header_.finished = false;
    header_.indexOffset = 0;
    header_.indexEntries = 0;
    header_.indexCrc = 0;
    for (ChannelSummary& channel : header_.channels) channel.firstVideoPts = channel.lastVideoPts = 0;
    failed_ = false;
    offset_ = 0;
    keys_.clear();
    // lastPts_ keeps its old values, since it is read only where seen_ is true.
    std::fill(seen_.begin(), seen_.end(), false);
    std::fill(hasVideo_.begin(), hasVideo_.end(), false);
    return Write(EncodeHeader(header_));
}

bool KrvWriter::WriteRecord(int channel, int type, uint64_t pts, std::span<const uint8_t> payload,
                            uint64_t secondTime) {
    if (fd_ < 0 || failed_ || channel < 0 || channel >= kChannels || type < 0 || type > KRV_TYPE_INFO ||
        payload.size() > kMaxPayload)
        return false;
    // Equal times pass, and channels are independent: after 5000 on channel 2, 4000 is refused
    // there but accepted on a channel without a later time.
    if (seen_[channel] && pts < lastPts_[channel]) return false;
    RecordHead head;
    head.channel = static_cast<uint8_t>(channel);
    head.type = static_cast<uint8_t>(type);
    head.payloadLength = static_cast<uint32_t>(payload.size());
    head.pts = pts;
    head.secondTime = secondTime;
    const uint64_t at = offset_;
    if (!Write(EncodeRecordHead(head)) || !Write(payload)) return false;
    seen_[channel] = true;
    lastPts_[channel] = pts;
    if (type <= KRV_TYPE_VIDEO) {
        ChannelSummary& summary = header_.channels[channel];
        if (!hasVideo_[channel]) summary.firstVideoPts = pts;
        hasVideo_[channel] = true;
        summary.lastVideoPts = pts;
        if (type == KRV_TYPE_KEY_VIDEO) keys_.push_back({at, pts, static_cast<uint8_t>(channel)});
    }
    return true;
}

bool KrvWriter::Finish() {
    if (fd_ < 0 || failed_) {
        Abandon();
        return false;
    }
    // Per channel, in file order: a stable sort keeps each channel's order.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return a.channel < b.channel; });
    const std::vector<uint8_t> index = EncodeIndex(keys_);
    // Must be taken before the index is written, as Write moves offset_ past it.
    header_.indexOffset = offset_;
    header_.indexEntries = static_cast<uint32_t>(keys_.size());
    header_.indexCrc = Crc32(index);
    header_.finished = true;
    if (!Write(index)) {
        Abandon();
        return false;
    }
    // The header goes last, in place at offset 0, so it names an index that is already written.
    const std::array<uint8_t, kHeaderSize> bytes = EncodeHeader(header_);
    if (pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        Abandon();
        return false;
    }
    return Complete();
}

bool KrvWriter::LeaveUnfinished() {
    if (fd_ < 0 || failed_) {
        Abandon();
        return false;
    }
    return Complete();
}

bool KrvWriter::Write(std::span<const uint8_t> bytes) {
    if (failed_) return false;
    if (!core::WriteAll(fd_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        failed_ = true;
        return false;
    }
    offset_ += bytes.size();
    return true;
}

bool KrvWriter::Complete() {
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    // Close is checked before the rename because a delayed write error can surface there; fd_ is
    // already -1, so Abandon cannot close it twice.
    if (!closed || rename(temporary_.c_str(), path_.c_str()) != 0) {
        unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

// Does nothing after Complete, which leaves fd_ at -1 and temporary_ empty.
void KrvWriter::Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace quorin
