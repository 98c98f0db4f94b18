/*
 * Holds a dialog at the position it had when SetPlaced was called, and handles its keys, sizes and
 * background. Moves are undone at once, while a size that leaves the screen calls the stored
 * callback later.
 */
#include "tools/report/report_window.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include "ui/layout/window_placement.h"

void CReportWindow::SetPlaced(std::function<void()> placeAgain) {
    // Records the current position, so the window must be moved into place before this call.
    placedAt_ = pos();
    placeAgain_ = std::move(placeAgain);
    m_bPlaced = 1;
}

void CReportWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        OnEscape();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CReportWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // This move raises another move event, which ends here because the position then matches.
    if (m_bPlaced && pos() != placedAt_) move(placedAt_);
}

void CReportWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Layout();
    if (m_bPlaced && isVisible() && !placement::AvailableArea(this).contains(frameGeometry()))
        QTimer::singleShot(0, this, [this] {
            if (m_bPlaced && placeAgain_) placeAgain_();
        });
}

void CReportWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
