// The tracks of one map drawn into an image the size of the view. Points are
// kept in world coordinates; the image is redrawn whole only when the zoom,
// the centre or the size changes, and otherwise only the segments added since
// the last paint are drawn into it, so a long track costs one segment per fix.
// GUI thread.
#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>

#include <map>
#include <vector>

namespace marrowin {

class TrackLayer {
public:
    static constexpr int kPenWidth = 3;

    void AddTrack(int id);
    void DeleteTrack(int id);
    bool HasTrack(int id) const { return tracks_.count(id) != 0; }
    void PushPoint(int id, QPointF world);
    // Queues the segments pushed since the last call for the next paint.
    void QueueNewSegments(int id);

    // The layer for a view of `size` whose top-left corner is world point
    // `origin` (in pixels of `zoom`), brought up to date.
    const QImage& Render(QSize size, QPointF origin, int zoom);

private:
    struct Track {
        std::vector<QPointF> points;
        size_t drawnUpTo = 0;  // points [0, drawnUpTo) are in the image
        size_t queuedUpTo = 0;
    };
    void DrawSegments(const Track& track, size_t from, size_t to);

    std::map<int, Track> tracks_;
    QImage image_;
    QPointF origin_;
    int zoom_ = -1;
    bool stale_ = true;
};

}  // namespace marrowin
