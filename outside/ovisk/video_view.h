// The widget the playback engine draws into, and the base of the wall's
// drawing surfaces.
//
// Engine threads call present() and clear(); they never touch the widget:
// the latest image is kept under a mutex and at most one queued repaint is
// pending on the GUI thread. targetSize() is read from engine threads, so it
// is kept apart from the widget's geometry and updated in resizeEvent().
//
// Lifetime: a playback handle drawing into a view is closed before the view
// is destroyed. The view never calls into the engine.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "outside/ovisk/video_sink.h"
#include "platform/core/export.h"

class CORVANE_EXPORT VideoView : public QWidget, public IVideoSink {
public:
    explicit VideoView(QWidget* parent = nullptr);
    ~VideoView() override;

    QSize targetSize() const override;
    void present(QImage image) override;
    void clear() override;

    // What the view shows without an image, scaled to the view; a null
    // picture means black.
    void setBackgroundPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void storeTargetSize(QSize size);
    void scheduleRepaint();

    mutable std::mutex mutex_;
    QImage image_;
    QImage background_;
    std::atomic<uint64_t> targetSize_{0};
    std::atomic<bool> repaintPending_{false};
};
