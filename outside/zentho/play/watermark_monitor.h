// The watermark marker of one channel whose reader says its key frames may
// carry the module's mark: while the watermark check is on, each key frame
// read is checked, and from the time its picture is shown the marker says
// "WM" in green (marked) or red (not marked), followed by the key user when
// the reader names one. Used by the channel's pipeline thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outside/zentho/media/picture_adjustments.h"

namespace zentho {

class WatermarkMonitor {
public:
    explicit WatermarkMonitor(const std::string& user);

    // Whether key frames are to be checked now (the global check flag).
    static bool Checking();
    // The result of the key frame at channel time `timeUs`.
    void Note(int64_t timeUs, bool marked);
    // The picture at `timeUs` is about to be shown.
    void Reach(int64_t timeUs);
    // A seek: key frames read but not shown no longer count.
    void DropPending();
    // The marker to draw on the next picture: none while the check is off or
    // before the first checked key frame is shown.
    const std::vector<TextOverlay>& Marker();

private:
    std::string text_;  // "WM", then the key user
    std::deque<std::pair<int64_t, bool>> pending_;
    std::optional<bool> shown_;
    std::vector<TextOverlay> marker_;
};

}  // namespace zentho
