/*
 * Paints a horizontal header by itself and saves or restores its section widths. AddColumn
 * collects captions by position, apart from QHeaderView's own sections, and SetSortArrow stores
 * which section to highlight; paintEvent then joins both with the live section geometry. Neither
 * call creates or resizes a section, so captions must be added in the order of the sections they
 * name.
 */
#include "ui/lists/sort_header_ctrl.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"
#include "ui/skin/global_font.h"
#include "ui/lists/list_ctrl_styles.h"
#include "ui/skin/skin_drawing.h"

namespace {

constexpr COLORREF kHeaderTop = RGB(225, 225, 225);
constexpr COLORREF kHeaderBottom = RGB(255, 255, 255);
constexpr COLORREF kSortTop = RGB(171, 173, 178);
constexpr COLORREF kSortBottom = RGB(230, 233, 239);
constexpr COLORREF kSortArrow = RGB(74, 76, 78);
constexpr COLORREF kHeaderFrame = RGB(166, 166, 166);

void FrameHeaderItem(gui::Dc& dc, const RECT& rect) {
    gui::DcStateGuard guard(dc);
    dc.SelectPen({gui::PenStyle::Solid, 1, kHeaderFrame});
    dc.SelectBrush({true, 0});
    dc.Rectangle(rect);
}

}  // namespace

CSortHeaderCtrl::CSortHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    // Qt's own indicator stays off because paintEvent draws the arrow.
    setSortIndicatorShown(false);
}

void CSortHeaderCtrl::Serialize(QDataStream& archive, bool storing) {
    if (storing) {
        archive << qint32(count());
        for (int item = 0; item < count(); ++item) archive << qint32(sectionSize(item));
        return;
    }
    qint32 stored = 0;
    archive >> stored;
    const bool sameCount = stored == count();
    // Widths are held back until the whole record has been read, so a failure halfway leaves no
    // section resized. A record of 3 widths met by 5 sections is read through and dropped.
    QList<int> widths;
    bool allValid = true;
    // A corrupt count ends with the stream's data: every read past it fails.
    for (qint32 item = 0; item < stored && archive.status() == QDataStream::Ok; ++item) {
        qint32 width = 0;
        archive >> width;
        allValid = allValid && width >= 0;
        if (sameCount) widths.push_back(width);
    }
    if (!sameCount || !allValid || archive.status() != QDataStream::Ok) return;
    for (int item = 0; item < widths.size(); ++item) resizeSection(item, widths[item]);
}

void CSortHeaderCtrl::AddColumn(const QString& caption, int format) {
    captions_.push_back(caption);
    alignments_ += format == LVCFMT_LEFT ? '0' : (format == LVCFMT_RIGHT ? '2' : '1');
}

void CSortHeaderCtrl::SetSortArrow(int column, int ascending) {
    // A column that matches no section, like the initial -1, highlights none.
    sortColumn_ = column;
    sortAscending_ = ascending;
    viewport()->update();
}

QSize CSortHeaderCtrl::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(int(size.height() * heightFactor_));
    return size;
}

// The viewport's backing store already buffers the painting.
void CSortHeaderCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    gui::Dc dc(painter);
    const int height = viewport()->height();
    const int count = QHeaderView::count();
    dc.SelectFont(CGlobalFont::GetNormalFont());
    const int fontHeight = QFontMetrics(CGlobalFont::GetNormalFont()).height();
    int right = 0;
    for (int i = 0; i < count; ++i) {
        const int left = sectionViewportPosition(i);
        const RECT r{left, 0, left + sectionSize(i), height};
        right = r.right;
        GradientFillV(&dc, &r, kHeaderTop, kHeaderBottom);
        if (i == sortColumn_) {
            GradientFillV(&dc, &r, kSortTop, kSortBottom);
            const bool up = sortAscending_ != 0;
            // The arrow spans 6 to 11 pixels below the top. In a section ending at x = 100 its
            // base runs from 90 to 96 with the tip at 93.
            const int tip = up ? r.top + 6 : r.top + 11;
            const int base = up ? r.top + 11 : r.top + 6;
            const QPoint triangle[] = {{r.right - 10, base}, {r.right - 4, base}, {r.right - 7, tip}};
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(gui::ToQColor(kSortArrow));
            painter.setBrush(gui::ToQColor(kSortArrow));
            painter.drawPolygon(triangle, 3);
            painter.restore();
        }
        // Frames reach past their sections so that neighbouring borders overlap: a first section
        // from 0 to 80 is framed from -1 to 81, and a middle one from 80 to 160 is framed from 80
        // to 162. The shift up by one puts the top line above the visible area.
        RECT frame = r;
        if (i == 0) {
            frame.left -= 1;
            frame.right += 1;
        } else if (i != count - 1) {
            frame.right += 2;
        }
        frame.top -= 1;
        frame.bottom -= 1;
        FrameHeaderItem(dc, frame);
        if (i < captions_.size()) {
            // Moving top and bottom down by a quarter of the spare height lowers the centred
            // caption: with a height of 24 and a font height of 16, the frame's -1 to 23 becomes 1
            // to 25.
            RECT text{frame.left + 2 + 1, frame.top + (height - fontHeight) / 4, frame.right + 1,
                      frame.bottom + (height - fontHeight) / 4};
            dc.SetBkMode(gui::TRANSPARENT);
            dc.SetTextColor(headerTextColor_);
            dc.DrawText(captions_[i], text, gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_NOPREFIX);
        }
    }
    // right holds the end of the last section; with no sections it is still 0 and the whole width
    // is filled.
    if (right < viewport()->width()) {
        const RECT rest{right, 0, viewport()->width(), height};
        GradientFillV(&dc, &rest, kHeaderTop, kHeaderBottom);
        FrameHeaderItem(dc, {rest.left - 1, rest.top - 1, rest.right - 1, rest.bottom - 1});
    }
}

int CSortHeaderCtrl::WidthForCaption(const QString& caption) {
    constexpr int kInsetAndSortMark = 18;
    // A caption 50 pixels wide asks for 68, as the arrow alone reaches 10 pixels in from the right
    // edge.
    return QFontMetrics(CGlobalFont::GetNormalFont()).horizontalAdvance(caption) + kInsetAndSortMark;
}
