// A surface the playback engine draws into. Every member is called from
// engine threads as well as the GUI thread, so each is thread-safe.
//
// Lifetime: a playback handle drawing into a sink is closed before the sink
// is destroyed. The sink never calls into the engine.
#pragma once

#include <QImage>
#include <QSize>

class IVideoSink {
public:
    virtual ~IVideoSink() = default;

    // The size pictures are scaled to; it follows the surface's size.
    virtual QSize targetSize() const = 0;
    // Hands over a rendered picture; the sink keeps only the latest.
    virtual void present(QImage image) = 0;
    // Back to the surface's background.
    virtual void clear() = 0;
};
