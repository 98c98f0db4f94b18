/*
 * Shows one thumbnail cell: a child window holds the picture, and the cell paints the frame and
 * caption around it. A resize computes layout_, which places the child and gives the painting and
 * the partial updates their rectangles. Clicks on the picture arrive as messages from the child,
 * clicks elsewhere as Qt mouse events; both end in PostToPage, which tells the page what happened
 * and in which cell.
 */
#include "tools/files/wnd_preview.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/language.h"
#include "foundation/drawing_helpers.h"
#include "foundation/helpers/log.h"
#include "ui/skin/wnd_img.h"

namespace {

QColor PreviewColour(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// Built from width and height because a RECT's right and bottom lie just outside it, while QRect's
// own right() and bottom() lie inside.
QRect PreviewQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

CWndPreview::CWndPreview(MessageTarget page, QWidget* parent)
    : QWidget(parent), MessageReceiver(this), page_(std::move(page)) {
    image_ = new CWndImg(this);
    image_->setObjectName(QString::number(kImageId));
    // The picture window reports to this cell, not to the page, so that the handlers below can
    // turn its messages into the page's own with the cell's index.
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
    // No entry blanks the four values; the labels are still drawn while the cell has a picture.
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
    // An empty size keeps the last layout.
    if (width() <= 0 || height() <= 0) return;
    layout_ = LayoutPreviewCell({0, 0, width(), height()});
    image_->setGeometry(PreviewQRect(layout_.picture));
}

void CWndPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The caption depends on the picture: a cell without one stays plain white even when caption_
    // is filled.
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
    // The pen is centred on its path, so the path moves in by half the pen's width. The 4 pixel
    // pen moves in by 2 and its outer edge meets the cell's edge.
    const QRectF frame = QRectF(PreviewQRect(layout_.frame)).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0);
    painter.drawRoundedRect(frame, 1.5, 1.5);
    painter.restore();
}

// Four lines, one per value, each a quarter of the caption's height. A
// narrow cell breaks a line too wide for it after its label, the value on a
// row of its own, and the rows share the caption's height.
void CWndPreview::DrawInfo(QPainter& painter) {
    const RECT& caption = layout_.caption;
    const int captionHeight = caption.bottom - caption.top;
    const QRect room(caption.left + 4, caption.top, caption.right - caption.left - 4, captionHeight);
    const auto fontSize = [](double rowHeight) { return static_cast<int>(std::lround(std::min(12.0, rowHeight - 1))); };
    const std::pair<QString, QString> items[4] = {{CLanguage::GetString(10154), caption_.name},
                                                  {CLanguage::GetString(11102), caption_.start},
                                                  {CLanguage::GetString(10156), caption_.length},
                                                  {CLanguage::GetString(10018), caption_.alarm}};
    // Widths are measured with the font for four rows. Broken lines only add rows and so can only
    // shrink the font.
    const QFontMetrics metrics(CreateIconTitleFont(fontSize(captionHeight / 4.0), 400));
    std::vector<QString> rows;
    for (const auto& [label, value] : items) {
        const QString whole = label + QLatin1Char(':') + value;
        if (metrics.horizontalAdvance(whole) <= room.width()) {
            rows.push_back(whole);
        } else {
            rows.push_back(label + QLatin1Char(':'));
            rows.push_back(value);
        }
    }
    // Never fewer than four rows. With a caption 72 high, four rows are 18 each and the font size
    // is 12; two broken lines make six rows of 12 and the size drops to 11.
    const double rowHeight = captionHeight / static_cast<double>(std::max<size_t>(4, rows.size()));
    // Rows lower than 1.5 pixels round to a size below 1, and no text is drawn.
    if (fontSize(rowHeight) < 1) return;
    painter.save();
    painter.setFont(CreateIconTitleFont(fontSize(rowHeight), 400));
    painter.setPen(Qt::black);
    for (size_t j = 0; j < rows.size(); ++j) {
        // Each top comes from the fractional height, so rounding does not add up: rows of 12.5
        // start at 0, 12, 25 and 37.
        const QRect row(room.left(), room.top() + static_cast<int>(j * rowHeight), room.width(),
                        static_cast<int>(rowHeight));
        painter.drawText(row, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, rows[j]);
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

// Qt sends the first press of a double click to mousePressEvent, so the page gets
// PARAM_PREVIEW_CLICK before PARAM_PREVIEW_DBLCLICK.
void CWndPreview::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    CLog::Write(CLog::GetInstance(), 2, "CWndPreview::OnLButtonDblClk");
    PostToPage(PARAM_PREVIEW_DBLCLICK);
}

// The index is the message's only sign of which cell was meant, so SetCellIndex has to come before
// the first click.
void CWndPreview::PostToPage(WPARAM what) { PostAppMessage(page_, WM_PLAYER_WNDPREVIEW, what, LPARAM(cellIndex_)); }
