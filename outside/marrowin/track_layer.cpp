/*
 * Draws polylines incrementally into a cached image. Points gather per track and become visible in
 * two steps: queueing marks how many may be drawn, and the next render paints those not yet in the
 * image. The two per-track counters carry that state, so pushed points stay unseen until they are
 * queued.
 */
#include "outside/marrowin/track_layer.h"

#include <QPainter>
#include <QPen>

#include "outside/marrowin/map_projection.h"

namespace marrowin {

namespace {
const QColor kTrackColour(0x1f, 0x5f, 0xd0);
}

void TrackLayer::AddTrack(int id) { tracks_[id]; }

void TrackLayer::DeleteTrack(int id) {
    // Pixels already painted cannot be taken out singly, so removing a track forces a full redraw.
    if (tracks_.erase(id)) stale_ = true;
}

void TrackLayer::PushPoint(int id, QPointF world) {
    auto found = tracks_.find(id);
    if (found != tracks_.end()) found->second.points.push_back(world);
}

void TrackLayer::QueueNewSegments(int id) {
    auto found = tracks_.find(id);
    if (found != tracks_.end()) found->second.queuedUpTo = found->second.points.size();
}

const QImage& TrackLayer::Render(QSize size, QPointF origin, int zoom) {
    if (stale_ || image_.size() != size || origin != origin_ || zoom != zoom_) {
        image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
        origin_ = origin;
        zoom_ = zoom;
        stale_ = false;
        // The image is blank again, so every queued point counts as undrawn and the loop below
        // repaints it.
        for (auto& [id, track] : tracks_) track.drawnUpTo = 0;
    }
    for (auto& [id, track] : tracks_) {
        if (track.queuedUpTo > track.drawnUpTo) {
            DrawSegments(track, track.drawnUpTo, track.queuedUpTo);
            track.drawnUpTo = track.queuedUpTo;
        }
    }
    return image_;
}

void TrackLayer::DrawSegments(const Track& track, size_t from, size_t to) {
    if (image_.isNull()) return;
    const double scale = MapProjection::WorldPixels(zoom_);
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kTrackColour, kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A segment joins a point to the one before it, so start one earlier.
    const size_t first = from == 0 ? 0 : from - 1;
    std::vector<QPointF> view;
    // From 5 to 7 takes points 4, 5 and 6, which make two segments.
    view.reserve(to - first);
    for (size_t i = first; i < to; ++i) view.push_back(track.points[i] * scale - origin_);
    // Happens only for a track's first point queued alone; it shows as a dot.
    if (view.size() == 1)
        painter.drawPoint(view.front());
    else
        painter.drawPolyline(view.data(), static_cast<int>(view.size()));
}

}  // namespace marrowin
