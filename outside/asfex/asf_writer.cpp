/*
 * Builds an ASF file in one forward pass and then goes back once to replace the header. Streams
 * are collected first; Begin writes a provisional header from them and closes the stream list.
 * WriteFrame passes frame data to the packet writer, whose finished packets go to the file in
 * blocks. End writes the remaining packets, the index and the final header, and Commit completes
 * the file after that. The state decides which calls are accepted, and the first file error
 * recorded through Fail is returned from then on.
 */
#include "outside/asfex/asf_writer.h"

#include <sys/random.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "outside/asfex/asf_guids.h"
#include "platform/core/clock.h"

namespace {

// The 64-bit type matters: a 32-bit millisecond time times 10,000 would overflow 32 bits after
// about 429 seconds.
constexpr uint64_t kTicksPerMs = 10'000;  // 100 ns units
// A stream number has seven bits in a payload header, and 0 stands for no stream, which leaves 1
// to 127.
constexpr size_t kMaxStreams = 127;
// Packets are handed to the file in blocks of about this size.
constexpr size_t kWriteBlockBytes = 64 * 1024;

// Fills the id with random bytes. If the system gives fewer than asked, the first eight bytes are
// taken from the wall clock in nanoseconds, low byte first, so a missing random source does not
// stop the writer.
asfex::Guid NewFileId() {
    asfex::Guid id{};
    if (getrandom(id.bytes.data(), id.bytes.size(), 0) != static_cast<ssize_t>(id.bytes.size())) {
        const timespec now = core::WallClockNow();
        const uint64_t mix = static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u +
                             static_cast<uint64_t>(now.tv_nsec);
        for (size_t i = 0; i < 8; ++i) id.bytes[i] = static_cast<uint8_t>(mix >> (8 * i));
    }
    return id;
}

}  // namespace

// The writer is handed over only once its file exists; on failure out stays null and the local
// pointer destroys the half-made writer.
int AsfWriter::Create(const char* path, std::unique_ptr<AsfWriter>& out) {
    out.reset();
    std::unique_ptr<AsfWriter> writer(new AsfWriter());
    if (const int result = writer->file_.Create(path)) return result;
    const timespec now = core::WallClockNow();
    writer->totals_.fileId = NewFileId();
    writer->totals_.creationTime =
        core::FileTimeFromUnix(now.tv_sec, static_cast<uint32_t>(now.tv_nsec)).ticks;
    out = std::move(writer);
    return 0;
}

// Returns the error kept, not the one passed in, so a caller sees the first cause even if a later
// step fails differently.
int AsfWriter::Fail(int error) {
    if (error_ == 0) error_ = error;
    return error_;
}

int AsfWriter::AddStream(asfex::StreamInfo stream, int& number) {
    if (error_) return error_;
    if (state_ != State::Describing) return ASF_E_STATE;
    if (streams_.size() >= kMaxStreams) return ASF_E_STREAM;
    stream.number = static_cast<int>(streams_.size()) + 1;
    // Only the first video stream is indexed and supplies the frame rate for the duration; further
    // video streams are written like any other.
    if (stream.kind == asfex::StreamKind::Video && videoStream_ == 0) videoStream_ = stream.number;
    number = stream.number;
    streams_.push_back(std::move(stream));
    // Stays parallel to streams_: the counter of stream n is at index n - 1, as WriteFrame
    // expects.
    objectNumbers_.push_back(0);
    return 0;
}

int AsfWriter::AddVideo(const AsfVideoParams& params, int& stream) {
    asfex::StreamInfo info;
    info.kind = asfex::StreamKind::Video;
    info.video = params;
    return AddStream(std::move(info), stream);
}

int AsfWriter::AddAudio(const AsfAudioParams& params, int& stream) {
    asfex::StreamInfo info;
    info.kind = asfex::StreamKind::Audio;
    info.audio = params;
    return AddStream(std::move(info), stream);
}

int AsfWriter::AddBinary(std::span<const uint8_t> headerBlock, int& stream) {
    // This check runs before AddStream, so it has to give an earlier sticky error precedence
    // itself. Refusing the block here also avoids copying it.
    if (headerBlock.size() > ASF_MAX_HEADER_BLOCK) return error_ ? error_ : ASF_E_TOO_LARGE;
    asfex::StreamInfo info;
    info.kind = asfex::StreamKind::Binary;
    info.headerBlock.assign(headerBlock.begin(), headerBlock.end());
    return AddStream(std::move(info), stream);
}

// The provisional header carries no sizes and the broadcast flag, as a live
// file does, so a file that is never finished still reads.
int AsfWriter::Begin() {
    if (error_) return error_;
    // Makes a repeated call harmless, which lets WriteFrame and End call Begin without checking
    // the state themselves.
    if (state_ == State::Writing) return 0;
    if (state_ != State::Describing) return ASF_E_STATE;
    if (const int result = file_.Append(asfex::BuildHeader(streams_, totals_)))
        return Fail(result);
    state_ = State::Writing;
    return 0;
}

int AsfWriter::WriteFrame(int stream, int64_t timeMs, std::span<const uint8_t> data,
                          bool keyFrame) {
    if (error_) return error_;
    if (state_ == State::Ended || state_ == State::Committed) return ASF_E_STATE;
    if (stream < 1 || static_cast<size_t>(stream) > streams_.size()) return ASF_E_STREAM;
    if (data.empty()) return ASF_E_ARGUMENT;
    // The largest time accepted is 4294967295 - 10000 = 4294957295, whose presentation time is
    // exactly UINT32_MAX, so the 32-bit sum below cannot wrap.
    if (timeMs < 0 || timeMs > int64_t{UINT32_MAX} - ASF_PREROLL_MS) return ASF_E_TIME;
    if (data.size() > ASF_MAX_OBJECT_SIZE) return ASF_E_TOO_LARGE;
    // Comes after all argument checks, so a refused first frame neither writes the header nor
    // closes the stream list.
    if (const int result = Begin()) return result;

    const uint32_t presentationTime = static_cast<uint32_t>(timeMs) + ASF_PREROLL_MS;
    // The object number is a byte counted per stream and wraps from 255 to 0. The packet writer
    // gets both times: the presentation time with preroll and the send time without it.
    const asfex::PacketWriter::Placement placement =
        packets_.Add(stream, keyFrame, objectNumbers_[stream - 1]++, presentationTime,
                     static_cast<uint32_t>(timeMs), data);
    if (stream == videoStream_ && keyFrame) keyFrames_.push_back({presentationTime, placement});
    // Streams may be interleaved with times that step back, so the largest time is kept rather
    // than the latest.
    lastPresentationTime_ = wroteFrame_ ? std::max(lastPresentationTime_, presentationTime)
                                        : presentationTime;
    wroteFrame_ = true;
    if (packets_.Finished().size() >= kWriteBlockBytes) return WriteFinishedPackets();
    return 0;
}

int AsfWriter::WriteFinishedPackets() {
    if (const int result = file_.Append(packets_.Finished())) return Fail(result);
    // Cleared only after the append succeeded, so the same packets are never appended twice.
    packets_.ClearFinished();
    return 0;
}

// Entry i names the packets of the last key frame at or before i seconds of
// presentation time, or of the first key frame for the seconds before it.
std::vector<asfex::IndexEntry> AsfWriter::IndexEntries() const {
    // Needs at least one key frame, which End checks. With key frames at 10000 and 12000 ms and a
    // last time of 13000 ms there are 14 entries: 0 to 11 name the first key frame, 12 and 13 the
    // second.
    std::vector<asfex::IndexEntry> entries;
    const uint64_t count = lastPresentationTime_ / 1000 + 1;
    size_t key = 0;
    for (uint64_t i = 0; i < count; ++i) {
        while (key + 1 < keyFrames_.size() && keyFrames_[key + 1].presentationTime <= i * 1000)
            ++key;
        const asfex::PacketWriter::Placement& placement = keyFrames_[key].placement;
        entries.push_back(asfex::IndexEntry{
            static_cast<uint32_t>(placement.firstPacket),
            static_cast<uint16_t>(std::min<uint64_t>(
                placement.lastPacket - placement.firstPacket + 1, UINT16_MAX))});
    }
    return entries;
}

// Play duration: the last presentation time plus one frame interval of the
// video stream; a file without frames lasts its preroll.
asfex::FileTotals AsfWriter::FinalTotals(bool indexed) const {
    asfex::FileTotals totals = totals_;
    totals.finished = true;
    totals.seekable = indexed;
    totals.fileSize = file_.Size();
    totals.packetCount = packets_.ClosedPackets();
    uint64_t frameInterval = 0;
    for (const asfex::StreamInfo& stream : streams_)
        if (stream.number == videoStream_ && stream.video.frameRate != 0)
            frameInterval = asfex::kTicksPerSecond / stream.video.frameRate;
    // Both branches are at least the preroll long, so the subtraction for the send duration cannot
    // wrap.
    totals.playDuration =
        wroteFrame_ ? lastPresentationTime_ * kTicksPerMs + frameInterval : ASF_PREROLL_MS * kTicksPerMs;
    totals.sendDuration = totals.playDuration - ASF_PREROLL_MS * kTicksPerMs;
    const uint64_t sendMs = totals.sendDuration / kTicksPerMs;
    if (sendMs != 0) {
        // Averages whole packets, padding included, over the send time: 100 packets of 4096 bytes
        // in 5000 ms give 3,276,800 bits and a rate of 655,360 bits per second. A send time below
        // 1 ms is left out to avoid dividing by zero.
        const uint64_t bits = totals.packetCount * ASF_PACKET_SIZE * 8;
        totals.maxBitrate = static_cast<uint32_t>(std::min<uint64_t>(bits * 1000 / sendMs, UINT32_MAX));
    }
    return totals;
}

int AsfWriter::End() {
    if (error_) return error_;
    // Gives a file without frames its header, and refuses a second End, because Begin returns
    // ASF_E_STATE once the state is Ended.
    if (const int result = Begin()) return result;
    // Closes the partly filled last packet. It must come before the final write and before
    // FinalTotals, which counts closed packets.
    packets_.Flush();
    if (const int result = WriteFinishedPackets()) return result;
    const bool indexed = videoStream_ != 0 && !keyFrames_.empty();
    if (indexed) {
        // The index is appended before the final header is built, so the file size in that header
        // includes it.
        if (const int result = file_.Append(asfex::BuildSimpleIndex(totals_.fileId, IndexEntries())))
            return Fail(result);
    }
    // Same length as the provisional header: it depends on the streams only.
    if (const int result = file_.WriteAt(0, asfex::BuildHeader(streams_, FinalTotals(indexed))))
        return Fail(result);
    state_ = State::Ended;
    return 0;
}

int AsfWriter::Commit() {
    if (error_) return error_;
    // Without a completed End the file still has its provisional header, so it is not committed. A
    // second Commit is refused here too.
    if (state_ != State::Ended) return ASF_E_STATE;
    if (const int result = file_.Commit()) return Fail(result);
    state_ = State::Committed;
    return 0;
}
