#include "outside/zentho/convert/range_reach.h"

#include <optional>

#include "foundation/helpers/log.h"

namespace zentho {

namespace {

// How many frames are read after the seek for its first picture.
constexpr int kFramesToFirstPicture = 200;

// The group time of the first picture read from the key frame at or before
// `endUs`; none when the reader has none there, `endUs` when it cannot seek.
std::optional<int64_t> PictureBefore(ChannelReader& reader, const GroupTimeline& timeline, int position,
                                     int64_t endUs) {
    if (!reader.SeekKeyFrame(timeline.PtsAt(position, endUs))) return endUs;  // cannot tell: the range's end stands
    for (int read = 0; read < kFramesToFirstPicture; ++read) {
        MediaFrame frame;
        const ChannelReader::ReadStatus status = reader.Read(frame);
        if (status == ChannelReader::ReadStatus::End) break;
        if (status == ChannelReader::ReadStatus::Frame && frame.kind == MediaFrame::Kind::Video)
            return timeline.GroupTimeOf(position, frame.pts);
    }
    return std::nullopt;
}

}  // namespace

bool ReachedEnd(ChannelReader& reader, const GroupTimeline& timeline, int position, int64_t reachedUs,
                int64_t endUs, const char* what) {
    if (endUs - reachedUs <= kMostShortOfEndUs) return true;
    const std::optional<int64_t> laterUs = PictureBefore(reader, timeline, position, endUs);
    // A picture only after the end (a channel starting later) is none of the range's.
    if (!laterUs || *laterUs > endUs || *laterUs - reachedUs <= kMostShortOfEndUs) return true;
    CLog::Write(CLog::GetInstance(), 2,
                "%s: the pictures read end at %lld ms, though there is one at %lld ms and the range ends at %lld ms",
                what, static_cast<long long>(reachedUs / 1000), static_cast<long long>(*laterUs / 1000),
                static_cast<long long>(endUs / 1000));
    return false;
}

}  // namespace zentho
