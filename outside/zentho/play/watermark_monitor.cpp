/*
 * Holds back the check result of each key frame until its picture is shown, then turns the newest
 * one reached into a coloured text overlay. Note queues results, Reach moves them into shown_, and
 * Marker rebuilds the overlay from that.
 */
#include "outside/zentho/play/watermark_monitor.h"

#include "outside/zentho/media/render_flags.h"

namespace zentho {

namespace {

// A COLORREF keeps red in its lowest byte, then green, then blue.
constexpr COLORREF kMarkedColour = 0x0000FF00;    // green
constexpr COLORREF kUnmarkedColour = 0x000000FF;  // red
constexpr int kMarkerMargin = 8;                  // source pixels from the top-right corner

}  // namespace

WatermarkMonitor::WatermarkMonitor(const std::string& user) : text_(user.empty() ? "WM" : "WM " + user) {}

bool WatermarkMonitor::Checking() { return WatermarkCheck(); }

void WatermarkMonitor::Note(int64_t timeUs, bool marked) { pending_.emplace_back(timeUs, marked); }

// Results must be noted in rising time order, since the loop stops at the first later one. With
// results at 1,000,000 and 2,000,000, Reach(2,100,000) takes both and shows the second.
void WatermarkMonitor::Reach(int64_t timeUs) {
    while (!pending_.empty() && pending_.front().first <= timeUs) {
        shown_ = pending_.front().second;
        pending_.pop_front();
    }
}

void WatermarkMonitor::DropPending() { pending_.clear(); }

// The returned reference is to a member that the next call rewrites.
const std::vector<TextOverlay>& WatermarkMonitor::Marker() {
    if (!Checking()) {
        // Switched on again later, the marker waits for a key frame checked then.
        shown_.reset();
        pending_.clear();
    }
    marker_.clear();
    if (!shown_) return marker_;
    TextOverlay overlay;
    overlay.id = kWatermarkTextId;
    overlay.text = QString::fromUtf8(text_.c_str());
    overlay.left = kMarkerMargin;
    overlay.top = kMarkerMargin;
    overlay.fromRight = true;
    overlay.colour = *shown_ ? kMarkedColour : kUnmarkedColour;
    marker_.push_back(std::move(overlay));
    return marker_;
}

}  // namespace zentho
