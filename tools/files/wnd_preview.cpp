#include "tools/files/wnd_preview.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/language.h"
#include "foundation/drawing_helpers.h"
#include "foundation/helpers/log.h"
#include "ui/skin/wnd_img.h"

namespace {

QColor PreviewColour(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

QRect PreviewQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

CWndPreview::CWndPreview(MessageTarget page, QWidget* parent)
    : QWidget(parent), MessageReceiver(this), page_(std::move(page)) {
    image_ = new CWndImg(this);
    image_->setObjectName(QString::number(kImageId));
    image_->m_clickTarget = Target();
    image_->m_nClickMsg = kImageClick;
    image_->m_dblClickTarget = Target();
    image_->m_nDblClickMsg = kImageDblClick;
    image_->show();
    setCursor(Qt::PointingHandCursor);
    OnMessage(kImageClick, [this](AppMessage&) {
        PostToPage(PARAM_PREVIEW_CLICK);
        return LRESULT(0);
    });
    OnMessage(kImageDblClick, [this](AppMessage& m) {
        CLog::Write(CLog::GetInstance(), 2, "CWndPreview::OnMsgImageDblClk, wParam=%u, lParam=%ld",
                    unsigned(m.WParam()), long(m.LParam()));
        CLog::Write(CLog::GetInstance(), 2, "CWndPreview::OnMsgImageDblClk m_nWndIndex=%d", cellIndex_);
        PostToPage(PARAM_PREVIEW_DBLCLICK);
        return LRESULT(0);
    });
}

CWndPreview::~CWndPreview() { image_->ClearImage(); }

BOOL CWndPreview::SetImage(const QString& path) { return image_->LoadImageFile(path); }

void CWndPreview::SetPicture(const QString& path, const QImage& picture) { image_->SetImage(path, picture); }

void CWndPreview::SetCellIndex(int index) {
    cellIndex_ = index;
    image_->m_nIndex = index;
}

void CWndPreview::SetInfo(const RecordFileEntry* entry, int nameIndex) {
    SetCaption(entry ? MakePreviewCaption(*entry, nameIndex) : PreviewCaption{});
}

void CWndPreview::SetCaption(const PreviewCaption& caption) {
    caption_ = caption;
    update(PreviewQRect(layout_.caption));
}

void CWndPreview::SetHighlight(bool on) {
    highlight_ = on;
    update(PreviewQRect(layout_.frame));
}

void CWndPreview::resizeEvent(QResizeEvent*) {
    if (width() <= 0 || height() <= 0) return;
    layout_ = LayoutPreviewCell({0, 0, width(), height()});
    image_->setGeometry(PreviewQRect(layout_.picture));
}

void CWndPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!image_->HasImage()) return;
    DrawFrame(painter);
    DrawInfo(painter);
}

// A rounded frame inside the cell's edge: one light pixel, or four dark
// ones while highlighted.
void CWndPreview::DrawFrame(QPainter& painter) {
    const int width = highlight_ ? 4 : 1;
    QPen pen(PreviewColour(highlight_ ? kHighlightColour : kFrameColour), width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF frame = QRectF(PreviewQRect(layout_.frame)).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0);
    painter.drawRoundedRect(frame, 1.5, 1.5);
    painter.restore();
}

void CWndPreview::DrawInfo(QPainter& painter) {
    const RECT& caption = layout_.caption;
    const double lineHeight = (caption.bottom - caption.top) / 4.0;
    const int size = static_cast<int>(std::lround(std::min(12.0, lineHeight - 1)));
    if (size < 1) return;
    painter.save();
    painter.setFont(CreateIconTitleFont(size, 400));
    painter.setPen(Qt::black);
    const QString lines[4] = {
        CLanguage::GetString(10154) + QLatin1Char(':') + caption_.name,
        CLanguage::GetString(11102) + QLatin1Char(':') + caption_.start,
        CLanguage::GetString(10156) + QLatin1Char(':') + caption_.length,
        CLanguage::GetString(10018) + QLatin1Char(':') + caption_.alarm,
    };
    for (int j = 0; j < 4; ++j) {
        const int top = caption.top + static_cast<int>(j * lineHeight);
        const QRect line(caption.left + 4, top, caption.right - caption.left - 4, static_cast<int>(lineHeight));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[j]);
    }
    painter.restore();
}

void CWndPreview::enterEvent(QEnterEvent*) {
    hover_ = true;
    SetHighlight(true);
}

// Qt sends no leave while the pointer only moves onto the picture window,
// so the cell stays hovered over its picture.
void CWndPreview::leaveEvent(QEvent*) {
    hover_ = false;
    SetHighlight(false);
}

void CWndPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    CLog::Write(CLog::GetInstance(), 2, "CWndPreview::OnLButtonDown");
    PostToPage(PARAM_PREVIEW_CLICK);
}

void CWndPreview::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    CLog::Write(CLog::GetInstance(), 2, "CWndPreview::OnLButtonDblClk");
    PostToPage(PARAM_PREVIEW_DBLCLICK);
}

void CWndPreview::PostToPage(WPARAM what) { PostAppMessage(page_, WM_PLAYER_WNDPREVIEW, what, LPARAM(cellIndex_)); }
