/*
 * Rewrites the time stamps of frames read ahead so that stray pictures fall into line. The two
 * placing functions gather the indexes and times of the pictures, let picturetimeline choose the
 * new times and pass each change to Retime. Frames are changed in place, not added, removed or
 * reordered, so the gathered indexes stay valid throughout.
 */
#include "outside/zentho/read/picture_times.h"

#include <algorithm>
#include <cstdlib>

namespace zentho {

namespace {

// The positions of the pictures in `frames`.
std::vector<size_t> PicturesOf(const std::deque<MediaFrame>& frames) {
    std::vector<size_t> pictures;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].kind == MediaFrame::Kind::Video) pictures.push_back(i);
    return pictures;
}

}  // namespace

void Retime(std::deque<MediaFrame>& frames, size_t index, uint64_t pts) {
    // Kept apart because the first round overwrites the picture's own stamp, while the frames
    // after it are still matched against the old one.
    const uint64_t old = frames[index].pts;
    for (size_t i = index; i < frames.size(); ++i) {
        MediaFrame& frame = frames[i];
        // The next picture ends the search even if it bears the same stamp. With video 900, sound
        // 900, sound 940, video 900 and a new time of 500, only the first two move.
        if (i > index && frame.kind == MediaFrame::Kind::Video) break;
        if (frame.pts != old) continue;
        frame.pts = pts;
        if (frame.packet) {
            frame.packet->pts = static_cast<int64_t>(pts);
            frame.packet->dts = frame.packet->pts;
        }
    }
}

std::vector<uint64_t> PictureTimesOf(const std::deque<MediaFrame>& frames) {
    std::vector<uint64_t> times;
    for (const MediaFrame& frame : frames)
        if (frame.kind == MediaFrame::Kind::Video) times.push_back(frame.pts);
    return times;
}

bool BringIntoLine(std::deque<MediaFrame>& frames, uint64_t lastPts, int64_t intervalUs, bool ended) {
    const std::vector<size_t> pictures = PicturesOf(frames);
    if (pictures.empty() || pictures.front() != 0) return false;
    std::vector<uint64_t> times;
    for (const size_t at : pictures) times.push_back(frames[at].pts);
    std::vector<uint64_t> placed;
    const size_t run = picturetimeline::PlaceStrayRun(times, lastPts, intervalUs, ended, placed);
    // The m-th time belongs to the m-th picture, not the m-th frame, as sound may lie between
    // them.
    for (size_t m = 0; m < run; ++m) Retime(frames, pictures[m], placed[m]);
    return run > 0;
}

bool BringFirstIntoLine(std::deque<MediaFrame>& frames, int64_t intervalUs) {
    const std::vector<size_t> pictures = PicturesOf(frames);
    if (pictures.size() < 3 || pictures.front() != 0) return false;
    std::vector<uint64_t> times;
    for (const size_t at : pictures) times.push_back(frames[at].pts);
    const std::optional<uint64_t> first = picturetimeline::PlaceFirst(times, intervalUs);
    if (!first) return false;
    Retime(frames, 0, *first);
    return true;
}

}  // namespace zentho
