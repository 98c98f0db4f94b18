/*
 * Draws one picture cell and turns left presses and double clicks into posted messages. Loading,
 * setting and clearing each change the path and the picture together and ask for a repaint; the
 * paint handler then chooses what to draw from that pair and lays the caption over it. The mouse
 * handlers change nothing in the cell and only log and post its index.
 */
#include "ui/skin/wnd_img.h"

#include <QFileInfo>
#include <QMouseEvent>

#include "foundation/drawing_helpers.h"
#include "foundation/helpers/log.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"

CWndImg::CWndImg(QWidget* parent) : QWidget(parent), captionFont_(CreateIconTitleFont(12, 400)) {}

BOOL CWndImg::LoadImageFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return FALSE;
    path_ = path;
    bitmap_ = LoadBitmapFile(path);
    update();
    return TRUE;
}

void CWndImg::SetImage(const QString& path, const QImage& picture) {
    path_ = path;
    bitmap_ = picture;
    update();
}

void CWndImg::ClearImage() {
    path_.clear();
    bitmap_ = QImage();
    update();
}

void CWndImg::SetCaption(const QString& text) {
    caption_ = text.isNull() ? QString() : text;
    update();
}

void CWndImg::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client = gui::ClientRect(this);
    // The path decides, not the picture: with a path but a null picture neither branch draws, so
    // there is no black ground behind the caption.
    if (path_.isEmpty())
        FillRectColor(dc, client, RGB(0, 0, 0));
    else if (!bitmap_.isNull())
        dc.DrawImage(bitmap_, client, false);
    if (caption_.isEmpty()) return;
    dc.SelectFont(captionFont_);
    dc.SetBkMode(gui::TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    const SIZE text = dc.GetTextExtent(caption_);
    // In a cell 40 wide a text 60 wide starts at 20 - 30 = -10, so a long caption loses both ends
    // equally.
    dc.TextOut(client.right / 2 - text.cx / 2, client.bottom / 2 - text.cy / 2, caption_);
}

void CWndImg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    CLog::Write(CLog::GetInstance(), 2, " CWndImg::OnLButtonDown");
    if (m_clickTarget.IsAlive()) PostAppMessage(m_clickTarget, m_nClickMsg, WPARAM(m_nIndex), 0);
}

// Qt's own handler would run the press handler a second time: the press
// before the double click has already posted the click.
void CWndImg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    CLog::Write(CLog::GetInstance(), 2, " CWndImg::OnLButtonDblClk, m_nIndex=%d", m_nIndex);
    if (!m_dblClickTarget.IsAlive()) return;
    CLog::Write(CLog::GetInstance(), 2, " CWndImg::OnLButtonDblClk 1");
    PostAppMessage(m_dblClickTarget, m_nDblClickMsg, WPARAM(m_nIndex), 0);
}
