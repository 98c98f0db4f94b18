#include "platform/gui/dc.h"

#include <QLine>

#include <algorithm>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <utility>

#include "platform/gui/gdi_types.h"

namespace gui {

namespace {

QPen ToQPen(const Pen& pen) {
    if (pen.style == PenStyle::Null) return QPen(Qt::NoPen);
    QPen result(ToQColor(pen.colour));
    // A flat cap leaves out a line's last pixel, as GDI does.
    result.setCapStyle(Qt::FlatCap);
    result.setJoinStyle(Qt::MiterJoin);
    if (pen.width <= 1) {
        result.setWidth(1);
        result.setCosmetic(true);
    } else {
        result.setWidth(pen.width);
    }
    if (pen.style == PenStyle::Dash) result.setStyle(Qt::DashLine);
    if (pen.style == PenStyle::Dot) result.setStyle(Qt::DotLine);
    return result;
}

// The area a GDI figure covers: its outline runs along left..right-1 and
// top..bottom-1, which is a Qt rectangle one pixel narrower and lower.
QRectF FigureRect(const RECT& rect) {
    return QRectF(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
}

bool IsEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

int ToQtTextFlags(UINT flags) {
    int result = 0;
    if (flags & DT_CENTER) {
        result |= Qt::AlignHCenter;
    } else if (flags & DT_RIGHT) {
        result |= Qt::AlignRight;
    } else {
        result |= Qt::AlignLeft;
    }
    if (flags & DT_SINGLELINE) {
        result |= Qt::TextSingleLine;
        if (flags & DT_VCENTER) {
            result |= Qt::AlignVCenter;
        } else if (flags & DT_BOTTOM) {
            result |= Qt::AlignBottom;
        } else {
            result |= Qt::AlignTop;
        }
    } else {
        // GDI places text of several lines at the top whatever the
        // vertical flags say.
        result |= Qt::AlignTop;
        if (flags & DT_WORDBREAK) result |= Qt::TextWordWrap;
    }
    if (flags & DT_EXPANDTABS) result |= Qt::TextExpandTabs;
    if (flags & DT_NOCLIP) result |= Qt::TextDontClip;
    if (!(flags & DT_NOPREFIX)) result |= Qt::TextShowMnemonic;
    return result;
}

POINT PointOnCircle(int x, int y, int radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    // Screen y grows downwards, so counter-clockwise means subtracting.
    return POINT{x + static_cast<LONG>(std::lround(radius * std::cos(radians))),
                 y - static_cast<LONG>(std::lround(radius * std::sin(radians)))};
}

}  // namespace

Dc::Dc(QPaintDevice* device) {
    if (device) {
        ownedPainter_ = std::make_unique<QPainter>(device);
        painter_ = ownedPainter_.get();
    }
}

Dc::Dc(QPainter& painter) : painter_(&painter) { painter_->save(); }

Dc::Dc() = default;

Dc::~Dc() {
    if (painter_ && !ownedPainter_) painter_->restore();
}

COLORREF Dc::SetBkColor(COLORREF colour) { return std::exchange(state_.backgroundColour, colour); }

int Dc::SetBkMode(int mode) { return std::exchange(state_.backgroundMode, mode); }

COLORREF Dc::SetTextColor(COLORREF colour) { return std::exchange(state_.textColour, colour); }

Pen Dc::SelectPen(const Pen& pen) { return std::exchange(state_.pen, pen); }

Brush Dc::SelectBrush(const Brush& brush) { return std::exchange(state_.brush, brush); }

QFont Dc::SelectFont(const QFont& font) { return std::exchange(state_.font, font); }

void Dc::SetClipRect(const RECT* rect) {
    state_.clip = rect ? std::optional<RECT>(*rect) : std::nullopt;
}

QPainter* Dc::PreparePainter() {
    if (!painter_ || !painter_->isActive()) return nullptr;
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->setBackgroundMode(Qt::TransparentMode);
    painter_->setPen(ToQPen(state_.pen));
    painter_->setBrush(state_.brush.hollow ? QBrush(Qt::NoBrush)
                                           : QBrush(ToQColor(state_.brush.colour)));
    painter_->setFont(state_.font);
    if (state_.clip) {
        painter_->setClipRect(ToQRect(*state_.clip));
    } else {
        painter_->setClipping(false);
    }
    return painter_;
}

QFontMetrics Dc::Metrics() const {
    if (painter_ && painter_->isActive()) return QFontMetrics(state_.font, painter_->device());
    return QFontMetrics(state_.font);
}

POINT Dc::MoveTo(int x, int y) { return std::exchange(state_.position, POINT{x, y}); }

void Dc::LineTo(int x, int y) {
    // Without its last pixel a line of no length paints nothing; Qt would
    // paint a dot.
    if (state_.position.x == x && state_.position.y == y) return;
    if (QPainter* painter = PreparePainter()) {
        painter->drawLine(QPoint(state_.position.x, state_.position.y), QPoint(x, y));
    }
    state_.position = POINT{x, y};
}

void Dc::Polyline(const QPoint* points, int count) {
    QPainter* painter = PreparePainter();
    if (!painter) return;
    // One line per segment, as LineTo draws it: Qt's polyline joins its
    // segments (painting corner pixels GDI leaves out), and its batched lines
    // skip a pixel shared with the line before and run one dash pattern
    // through all of them, where each GDI LineTo starts its own.
    if (state_.pen.style != PenStyle::Solid) {
        for (int i = 1; i < count; ++i) {
            if (points[i - 1] != points[i]) painter->drawLine(points[i - 1], points[i]);
        }
        return;
    }
    // Solid: a vertical line covers its rows from the top one down to the
    // one before the bottom whichever way it runs, so a run of vertical
    // segments in one column paints exactly what one line from the run's
    // top to its bottom paints. Those lines go out together, each in its
    // own column so that none touches the one before it in the batch.
    thread_local std::vector<QLine> columns;
    columns.clear();
    int i = 1;
    while (i < count) {
        const QPoint& from = points[i - 1];
        if (from == points[i]) {
            ++i;
            continue;
        }
        if (from.x() != points[i].x()) {
            painter->drawLine(from, points[i]);
            ++i;
            continue;
        }
        int top = std::min(from.y(), points[i].y());
        int bottom = std::max(from.y(), points[i].y());
        for (++i; i < count && points[i].x() == from.x(); ++i) {
            top = std::min(top, points[i].y());
            bottom = std::max(bottom, points[i].y());
        }
        const QLine column(from.x(), top, from.x(), bottom);
        if (!columns.empty() && columns.back().x1() == from.x()) {
            painter->drawLine(column);
        } else {
            columns.push_back(column);
        }
    }
    if (!columns.empty()) painter->drawLines(columns.data(), int(columns.size()));
}

void Dc::AngleArc(int x, int y, int radius, float startAngle, float sweepAngle) {
    const POINT start = PointOnCircle(x, y, radius, startAngle);
    LineTo(start.x, start.y);
    if (QPainter* painter = PreparePainter()) {
        // Qt's arc angles are also counter-clockwise on screen, in 1/16 degree.
        painter->drawArc(QRectF(x - radius, y - radius, 2.0 * radius, 2.0 * radius),
                         static_cast<int>(std::lround(startAngle * 16.0)),
                         static_cast<int>(std::lround(sweepAngle * 16.0)));
    }
    state_.position = PointOnCircle(x, y, radius, double(startAngle) + double(sweepAngle));
}

void Dc::Rectangle(const RECT& rect) {
    if (IsEmpty(rect)) return;
    if (QPainter* painter = PreparePainter()) painter->drawRect(FigureRect(rect));
}

void Dc::RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) {
    if (IsEmpty(rect)) return;
    if (QPainter* painter = PreparePainter()) {
        painter->drawRoundedRect(FigureRect(rect), ellipseWidth / 2.0, ellipseHeight / 2.0);
    }
}

void Dc::Ellipse(const RECT& rect) {
    if (IsEmpty(rect)) return;
    if (QPainter* painter = PreparePainter()) painter->drawEllipse(FigureRect(rect));
}

void Dc::FillSolidRect(const RECT& rect, COLORREF colour) {
    state_.backgroundColour = colour;
    if (IsEmpty(rect)) return;
    if (QPainter* painter = PreparePainter()) painter->fillRect(ToQRect(rect), ToQColor(colour));
}

void Dc::TextOut(int x, int y, const QString& text) {
    QPainter* painter = PreparePainter();
    if (!painter || text.isEmpty()) return;
    const QFontMetrics metrics = Metrics();
    if (state_.backgroundMode == OPAQUE) {
        painter->fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                          ToQColor(state_.backgroundColour));
    }
    painter->setPen(ToQColor(state_.textColour));
    painter->drawText(QPoint(x, y + metrics.ascent()), text);
}

int Dc::DrawText(const QString& text, const RECT& rect, UINT flags) {
    const int qtFlags = ToQtTextFlags(flags);
    QPainter* painter = PreparePainter();
    if (!painter) return Metrics().boundingRect(ToQRect(rect), qtFlags, text).height();
    painter->setPen(ToQColor(state_.textColour));
    if (state_.backgroundMode == OPAQUE) {
        painter->setBackgroundMode(Qt::OpaqueMode);
        painter->setBackground(ToQColor(state_.backgroundColour));
    }
    QRect drawn;
    painter->drawText(ToQRect(rect), qtFlags, text, &drawn);
    return drawn.height();
}

RECT Dc::CalcText(const QString& text, const RECT& rect, UINT flags) const {
    const int qtFlags = ToQtTextFlags(flags) & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom);
    const QRect needed = Metrics().boundingRect(ToQRect(rect), qtFlags, text);
    const int width = flags & DT_WORDBREAK ? std::max(int(rect.right - rect.left), needed.width()) : needed.width();
    return RECT{rect.left, rect.top, rect.left + width, rect.top + needed.height()};
}

SIZE Dc::GetTextExtent(const QString& text) const {
    const QFontMetrics metrics = Metrics();
    return SIZE{metrics.horizontalAdvance(text), metrics.height()};
}

void Dc::DrawImage(const QImage& image, const RECT& destination, bool smooth, const RECT* clip) {
    if (image.isNull() || IsEmpty(destination)) return;
    QPainter* painter = PreparePainter();
    if (!painter) return;
    if (clip) painter->setClipRect(ToQRect(*clip), Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter->drawImage(ToQRect(destination), image);
}

void Dc::GradientFillV(const RECT& rect, COLORREF top, COLORREF bottom) {
    if (IsEmpty(rect)) return;
    QPainter* painter = PreparePainter();
    if (!painter) return;
    const int height = rect.bottom - rect.top;
    auto channel = [height](int from, int to, int row) { return from + (to - from) * row / height; };
    for (int row = 0; row < height; ++row) {
        const QColor colour(channel(GetRValue(top), GetRValue(bottom), row),
                            channel(GetGValue(top), GetGValue(bottom), row),
                            channel(GetBValue(top), GetBValue(bottom), row));
        painter->fillRect(QRect(rect.left, rect.top + row, rect.right - rect.left, 1), colour);
    }
}

}  // namespace gui
