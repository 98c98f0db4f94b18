// One channel of a composed conversion: its pictures decoded in order from
// the key frame at or before the start, the one due at each output time, the
// sound and information frames read on the way, and the count of the
// pictures of the range read and placed in the channel's cell.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "outside/zentho/convert/picture_count.h"
#include "outside/zentho/media/video_decoder.h"
#include "outside/zentho/read/channel_reader.h"
#include "outside/zentho/read/group_timeline.h"

namespace zentho {

class ComposedChannel {
public:
    // Sound frames are kept when `keepSound`, information frames when
    // `keepInfo`; others are passed over.
    ComposedChannel(ChannelReader& reader, const GroupTimeline& timeline, int position, const PictureRange& range,
                    int decoderThreads, bool keepSound, bool keepInfo);

    // Reading starts at the key frame at or before group time `groupUs`.
    bool SeekTo(int64_t groupUs);
    // The last picture due at or before `groupUs` (rising call by call): null
    // before the channel's first, its last after its end.
    const AVFrame* PictureAt(int64_t groupUs);
    // Group times of the picture PictureAt gave and of the one after it; -1
    // when there is none.
    int64_t PictureUs() const { return current_ ? currentUs_ : -1; }
    int64_t NextPictureUs() const { return pending_ ? pendingUs_ : -1; }
    // The first sound frame from where reading stands, read ahead: its bytes,
    // or nothing when none comes soon.
    std::vector<uint8_t> FirstSound();
    // Sound and information frames read so far, in order, for the caller to
    // take.
    std::deque<MediaFrame>& Kept() { return kept_; }
    // The picture PictureAt gave went into the cell; counted once.
    void Placed();
    // Once the output is written: reads on to count the range's pictures
    // left (CountRestOfRange), then the count.
    const PictureCount& CountRest(const std::function<bool()>& stopped);

private:
    // Decodes on to the next picture (into pending_); false at the end.
    bool DecodeNext();

    ChannelReader& reader_;
    const GroupTimeline& timeline_;
    int position_;
    PictureRange range_;
    PictureCount count_;
    bool currentPlaced_ = false;
    VideoDecoder decoder_;
    bool keepSound_;
    bool keepInfo_;
    bool ended_ = false;
    std::deque<MediaFrame> ahead_;  // read ahead for the first sound frame
    std::deque<MediaFrame> kept_;
    AVFramePtr current_;
    int64_t currentUs_ = 0;
    AVFramePtr pending_;
    int64_t pendingUs_ = 0;
};

}  // namespace zentho
