/*
 * Serves a channel's pictures on demand: PictureAt pulls them through DecodeNext, which takes
 * frames from ahead_ before it reads on, and sets sound and information aside in kept_. Call
 * SeekTo first, PictureAt with rising times, Placed after drawing, and CountRest last, since it
 * uses up the reader.
 */
#include "outside/zentho/convert/composed_channel.h"

#include "outside/zentho/convert/sound_read_ahead.h"

namespace zentho {

ComposedChannel::ComposedChannel(ChannelReader& reader, const GroupTimeline& timeline, int position,
                                 const PictureRange& range, int decoderThreads, bool keepSound, bool keepInfo)
    : reader_(reader),
      timeline_(timeline),
      position_(position),
      range_(range),
      decoder_(decoderThreads),
      keepSound_(keepSound),
      keepInfo_(keepInfo) {}

bool ComposedChannel::SeekTo(int64_t groupUs) { return reader_.SeekKeyFrame(timeline_.PtsAt(position_, groupUs)); }

const AVFrame* ComposedChannel::PictureAt(int64_t groupUs) {
    // Keeps one picture in hand beyond the due one. With pictures at 0, 40 and 80 ms, a call for
    // 50 ms stops with 40 current and 80 pending, and a call for 70 ms decodes nothing.
    while ((pending_ || DecodeNext()) && pendingUs_ <= groupUs) {
        current_ = std::move(pending_);
        currentUs_ = pendingUs_;
        currentPlaced_ = false;
    }
    return current_.get();
}

void ComposedChannel::Placed() {
    // The same picture may fill several output times but counts once.
    if (!current_ || currentPlaced_) return;
    currentPlaced_ = true;
    count_.Written(range_, currentUs_);
}

const PictureCount& ComposedChannel::CountRest(const std::function<bool()>& stopped) {
    // Frames read ahead never reached DecodeNext, so they are counted here before reading goes on
    // behind them.
    for (const MediaFrame& frame : ahead_)
        if (frame.kind == MediaFrame::Kind::Video) count_.Read(range_, timeline_.GroupTimeOf(position_, frame.pts));
    ahead_.clear();
    if (!ended_) CountRestOfRange(reader_, timeline_, position_, range_, count_, stopped);
    return count_;
}

std::vector<uint8_t> ComposedChannel::FirstSound() {
    // kept_ is searched first because its frames were read before those in ahead_.
    for (const MediaFrame& frame : kept_)
        if (frame.kind == MediaFrame::Kind::Audio) return {frame.packet->data, frame.packet->data + frame.packet->size};
    for (const MediaFrame& frame : ahead_)
        if (frame.kind == MediaFrame::Kind::Audio) return {frame.packet->data, frame.packet->data + frame.packet->size};
    return ReadAheadToSound(reader_, ahead_);
}

bool ComposedChannel::DecodeNext() {
    AVFramePtr picture;
    // Asks the decoder before reading, so after the end it still gives up its delayed pictures
    // before false is returned.
    while (!decoder_.Receive(picture)) {
        if (ended_) return false;
        MediaFrame frame;
        ChannelReader::ReadStatus status = ChannelReader::ReadStatus::Frame;
        if (ahead_.empty()) {
            status = reader_.Read(frame);
        } else {
            frame = std::move(ahead_.front());
            ahead_.pop_front();
        }
        if (status == ChannelReader::ReadStatus::End) {
            decoder_.SendEnd();
            ended_ = true;
            continue;
        }
        if (status == ChannelReader::ReadStatus::Error) continue;
        if (frame.kind == MediaFrame::Kind::Video) {
            // Counted before decoding, so a packet that yields no picture still counts as read.
            count_.Read(range_, timeline_.GroupTimeOf(position_, frame.pts));
            decoder_.Send(*frame.packet);  // a packet that does not decode is passed over
        } else if ((frame.kind == MediaFrame::Kind::Audio && keepSound_) ||
                   (frame.kind == MediaFrame::Kind::Info && keepInfo_)) {
            kept_.push_back(std::move(frame));
        }
    }
    const int64_t pts = picture->pts != AV_NOPTS_VALUE ? picture->pts : picture->best_effort_timestamp;
    pendingUs_ = timeline_.GroupTimeOf(position_, static_cast<uint64_t>(pts));
    pending_ = std::move(picture);
    return true;
}

}  // namespace zentho
