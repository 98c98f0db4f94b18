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

// The picture beyond `reachedUs` and before the range's end that the reader
// can still find; none when reading reached far enough.
std::optional<int64_t> PictureLeftUnread(ChannelReader& reader, const GroupTimeline& timeline, int position,
                                         int64_t reachedUs, int64_t endUs) {
    if (endUs - reachedUs <= kMostShortOfEndUs) return std::nullopt;
    const std::optional<int64_t> laterUs = PictureBefore(reader, timeline, position, endUs);
    // A picture only after the end (a channel starting later) is none of the range's.
    if (!laterUs || *laterUs > endUs || *laterUs - reachedUs <= kMostShortOfEndUs) return std::nullopt;
    return laterUs;
}

}  // namespace

bool WholeRange(ChannelReader& reader, const GroupTimeline& timeline, int position, const PictureRange& range,
                const PictureCount& count, const char* what) {
    const int64_t reachedUs =
        count.lastWrittenUs ? *count.lastWrittenUs + reader.FrameIntervalUs() : range.startUs;
    const bool allWritten = count.written >= count.read;
    const std::optional<int64_t> unreadUs =
        allWritten ? PictureLeftUnread(reader, timeline, position, reachedUs, range.endUs) : std::nullopt;
    if (allWritten && !unreadUs) return true;
    const long long reachedMs = reachedUs / 1000;
    if (unreadUs)
        CLog::Write(CLog::GetInstance(), 2,
                    "%s: channel %d: %lld of %lld pictures written, reaching %lld ms; reading stopped, though there "
                    "is a picture at %lld ms and the range ends at %lld ms",
                    what, position, static_cast<long long>(count.written), static_cast<long long>(count.read),
                    reachedMs, static_cast<long long>(*unreadUs / 1000), static_cast<long long>(range.endUs / 1000));
    else
        CLog::Write(CLog::GetInstance(), 2, "%s: channel %d: %lld of %lld pictures written, reaching %lld ms", what,
                    position, static_cast<long long>(count.written), static_cast<long long>(count.read), reachedMs);
    return false;
}

}  // namespace zentho
