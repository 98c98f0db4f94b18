#include "workspace/wall/video_hover_wnd.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

#include <cstdint>

#include "platform/gui/file_text.h"

namespace {

// The picture's room is as wide as the window less the insets.
constexpr int kHoverPictureWidth = CVideoHoverWnd::kWidth - 2 * CVideoHoverWnd::kInset;
// The caption band's distance above the picture's bottom, before and after
// the first picture is set.
constexpr int kCaptionRiseCreated = 50;
constexpr int kCaptionRisePicture = 30;

}  // namespace

CVideoHoverWnd::CVideoHoverWnd(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Lumbra_VideoHover"));
    setCursor(Qt::WaitCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CVideoHoverWnd::Create(int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return false;
    }
    pictureHeight_ = static_cast<int>(int64_t{kHoverPictureWidth} * pictureHeight / pictureWidth);
    captionTop_ = pictureHeight_ - kCaptionRiseCreated;
    resize(kWidth, pictureHeight_ + 2 * kInset);
    return true;
}

void CVideoHoverWnd::SetPicture(const QString& path, const QString& caption) {
    const auto bytes = gui::ReadFileBytes(path, gui::kLargestPictureFile);
    picture_ = bytes ? QImage::fromData(*bytes) : QImage();
    caption_ = caption;
    captionTop_ = pictureHeight_ - kCaptionRisePicture;
    update();
}

void CVideoHoverWnd::ShowAt(const QPoint& topLeft) {
    move(topLeft);
    show();
    raise();
}

void CVideoHoverWnd::OnHideTimer() { hide(); }

void CVideoHoverWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect().adjusted(kInset, kInset, -kInset, -kInset), picture_);
    }
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, captionTop_, width(), kCaptionHeight), Qt::AlignCenter | Qt::TextSingleLine,
                     caption_);
}

void CVideoHoverWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CVideoHoverWnd::mousePressEvent(QMouseEvent*) { hide(); }

bool CVideoHoverWnd::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        hide();
    }
    return QWidget::event(event);
}
