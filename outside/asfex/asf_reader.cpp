/*
 * Opens an ASF file, describes its streams and hands out whole frames, either in file order or by
 * key frame. The cursor assembles the frames, while the key frame index tells where to restart it.
 * Seeks and key-frame steps meet in PositionAt, which sets a target that ReadFrame then reads up
 * to. The anchor and the handed-out flag record where the next step starts from.
 */
#include "outside/asfex/asf_reader.h"

#include <algorithm>
#include <limits>

#include "outside/asfex/asf_guids.h"

int AsfReader::Open(std::unique_ptr<core::RandomAccessSource> source, std::unique_ptr<AsfReader>& out) {
    out.reset();
    if (!source) return ASF_E_OPEN;
    asfex::FileLayout layout;
    if (const int result = asfex::ReadFileLayout(*source, layout)) return result;
    out.reset(new AsfReader(std::move(source), std::move(layout)));
    return 0;
}

// The cursor is built on the source and layout members, not on the moved-from arguments, so both
// members must be initialised before it.
AsfReader::AsfReader(std::unique_ptr<core::RandomAccessSource> source, asfex::FileLayout layout)
    : source_(std::move(source)), layout_(std::move(layout)), cursor_(*source_, layout_, true) {
    for (const asfex::StreamInfo& stream : layout_.streams) cursor_.Declare(stream.number);
    DescribeFile();
}

void AsfReader::DescribeFile() {
    // 37,250,000,000 ticks are 3725 seconds, shown as 1 hour, 2 minutes and 5 seconds.
    const uint64_t seconds = layout_.playDuration / asfex::kTicksPerSecond;
    info_.durationHours = static_cast<int>(std::min<uint64_t>(seconds / 3600, INT32_MAX));
    info_.durationMinutes = static_cast<int>(seconds / 60 % 60);
    info_.durationSeconds = static_cast<int>(seconds % 60);
    if (const asfex::StreamInfo* video = layout_.FirstVideo()) {
        info_.videoStream = video->number;
        info_.video = video->video;
    }
    if (const asfex::StreamInfo* audio = layout_.FirstAudio()) {
        info_.audioStream = audio->number;
        info_.audio = audio->audio;
    }
    if (const asfex::StreamInfo* information = layout_.FirstInformation()) {
        info_.infoStream = information->number;
        if (!information->headerBlock.empty()) {
            // Points into the layout this reader owns, so it is valid only as long as the reader
            // lives.
            info_.headerBlock = information->headerBlock.data();
            info_.headerLength = static_cast<uint32_t>(information->headerBlock.size());
        }
    }
}

asfex::KeyFrameIndex& AsfReader::Keys() {
    // Built on the first seek or step, so plain reading never pays for it. It needs the video
    // stream number that DescribeFile sets.
    if (!keys_) keys_ = std::make_unique<asfex::KeyFrameIndex>(*source_, layout_, info_.videoStream);
    return *keys_;
}

int AsfReader::ReadFrame(AsfFrame& frame) {
    asfex::AssembledFrame next;
    while (true) {
        switch (cursor_.Next(next)) {
            case asfex::FrameCursor::Step::End:
                return ASF_E_EOF;
            case asfex::FrameCursor::Step::ReadError:
                return ASF_E_READ;
            case asfex::FrameCursor::Step::Frame:
                break;
        }
        // Without a target the first frame is taken. With one, frames of other streams are dropped
        // too until the key frame itself arrives.
        if (!target_ || next.location == *target_) break;
        // The key frame sought never completed: give what follows it.
        if (next.stream == info_.videoStream && *target_ < next.location) break;
    }
    target_.reset();
    anchor_ = next.location;
    handedOut_ = true;
    frame.timeMs = next.time;
    frame.length = next.length;
    frame.stream = next.stream;
    frame.keyFrame = next.keyFrame ? 1 : 0;
    // Ownership of the buffer passes to the caller here.
    frame.data = next.data.release();
    return 0;
}

void AsfReader::Rewind() {
    cursor_.Restart(asfex::Location{});
    anchor_ = asfex::Location{};
    handedOut_ = false;
    target_.reset();
}

void AsfReader::PositionAt(const asfex::KeyFrame& key) {
    cursor_.Restart(key.location);
    anchor_ = key.location;
    handedOut_ = false;
    // The anchor alone is not enough: restarting at a key frame's location can still yield other
    // frames first, which ReadFrame drops by this target.
    target_ = key.location;
}

int AsfReader::SeekFrame(int stream, uint64_t timeMs) {
    if (stream != 0 && stream != info_.videoStream) return ASF_E_STREAM;
    const std::optional<asfex::KeyFrame> first = Keys().First();
    // With the first key frame at 1000 ms, a seek to 800 or 1000 rewinds, so frames ahead of that
    // key frame are read as well.
    if (!first || timeMs <= first->time) {
        Rewind();
        return 0;
    }
    // Key frame times that do not grow with the file can leave none.
    if (const std::optional<asfex::KeyFrame> key = Keys().LastAtOrBefore(timeMs))
        PositionAt(*key);
    else
        Rewind();
    return 0;
}

void AsfReader::SeekEnd() {
    cursor_.MoveToEnd();
    const uint64_t end = std::numeric_limits<uint64_t>::max();
    // A location behind every frame, so that a backward step from here looks through the whole
    // file.
    anchor_ = asfex::Location{end, 0, 0};
    handedOut_ = false;
    target_.reset();
}

int AsfReader::BackwardKeyFrame(AsfFrame& frame) {
    const std::optional<asfex::KeyFrame> key = Keys().LastBefore(anchor_);
    // Leaves before PositionAt, so a failed step does not move the anchor.
    if (!key) return ASF_E_EOF;
    PositionAt(*key);
    return ReadFrame(frame);
}

// After a frame was handed out the read position lies just behind it.
int AsfReader::ForwardKeyFrame(AsfFrame& frame) {
    asfex::Location from = anchor_;
    // Moves the search just past the frame handed out; otherwise a key frame just read would be
    // found again. After a seek nothing was handed out, so the key frame sought is itself the
    // result.
    if (handedOut_) ++from.sub;
    const std::optional<asfex::KeyFrame> key = Keys().FirstAtOrAfter(from);
    if (!key) return ASF_E_EOF;
    PositionAt(*key);
    return ReadFrame(frame);
}
