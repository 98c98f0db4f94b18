/*
 * Shows the latest picture handed over by other threads, or a background, or black. Setters swap
 * an image under the mutex and then ask for a repaint; painting takes whatever is newest when it
 * runs, so pictures arriving faster than paints are dropped. The surface size travels the other
 * way through a single atomic.
 */
#include "outside/ovisk/video_view.h"

#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>

namespace {

uint64_t PackSize(QSize size) {
    // Width goes in the high half and height in the low, so a reader never sees one old and one
    // new: 640x480 becomes 640 * 2^32 + 480. The uint32_t casts keep a negative height from
    // spilling into the width.
    return (uint64_t(uint32_t(size.width())) << 32) | uint32_t(size.height());
}

QSize UnpackSize(uint64_t packed) {
    return QSize(int(uint32_t(packed >> 32)), int(uint32_t(packed)));
}

}  // namespace

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
    // paintEvent covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Gives engine threads a size before the first resize event arrives.
    storeTargetSize(size());
}

VideoView::~VideoView() = default;

QSize VideoView::targetSize() const {
    return UnpackSize(targetSize_.load());
}

void VideoView::present(QImage image) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        image_ = std::move(image);
    }
    scheduleRepaint();
}

void VideoView::clear() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        image_ = QImage();
    }
    scheduleRepaint();
}

void VideoView::setBackgroundPicture(const QImage& picture) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        background_ = picture;
    }
    scheduleRepaint();
}

void VideoView::paintEvent(QPaintEvent*) {
    // QImage copies share their pixels, so the lock is held only briefly and the drawing runs
    // without blocking present().
    QImage image;
    QImage background;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        image = image_;
        background = background_;
    }
    QPainter painter(this);
    const QImage& shown = image.isNull() ? background : image;
    if (shown.isNull()) {
        painter.fillRect(rect(), Qt::black);
    } else if (shown.size() == size()) {
        painter.drawImage(0, 0, shown);
    } else {
        // A picture rendered for the previous size, until the next one comes.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), shown);
    }
}

void VideoView::resizeEvent(QResizeEvent* event) {
    storeTargetSize(event->size());
    QWidget::resizeEvent(event);
}

void VideoView::storeTargetSize(QSize size) {
    targetSize_.store(PackSize(size));
}

void VideoView::scheduleRepaint() {
    // A queued call will already show the newest image, so another is not needed.
    if (repaintPending_.exchange(true)) return;
    // Runs on the view's thread, and not at all once the view is gone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so a picture presented from here on queues its own call.
            repaintPending_.store(false);
            update();
        },
        Qt::QueuedConnection);
}
