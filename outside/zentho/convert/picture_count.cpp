/*
 * Reads on from the reader's present place and adds the range's pictures to `count`. Unless the
 * range runs to the end of the recording, it stops after a run of pictures past the range's end.
 */
#include "outside/zentho/convert/picture_count.h"

namespace zentho {

void CountRestOfRange(ChannelReader& reader, const GroupTimeline& timeline, int position, const PictureRange& range,
                      PictureCount& count, const std::function<bool()>& stopped) {
    int pastEnd = 0;
    while (range.toEnd || pastEnd < kPicturesReadPastEnd) {
        if (stopped()) return;
        MediaFrame frame;
        const ChannelReader::ReadStatus status = reader.Read(frame);
        if (status == ChannelReader::ReadStatus::End) return;
        // Failed reads and sound change neither counter.
        if (status == ChannelReader::ReadStatus::Error || frame.kind != MediaFrame::Kind::Video) continue;
        const int64_t groupUs = timeline.GroupTimeOf(position, frame.pts);
        if (range.Holds(groupUs)) {
            ++count.read;
            // Only an unbroken run past the end stops the loop, so a late picture inside the range
            // is still counted and starts the run anew.
            pastEnd = 0;
        } else if (groupUs >= range.endUs) {
            ++pastEnd;
        }
    }
}

}  // namespace zentho
