/*
 * Draws the map in layers and turns mouse input into view changes or reports to the host. The
 * centre and the vehicles are kept as points of the world square; Origin and ToView turn them into
 * widget pixels for the current zoom, so panning and zooming touch only centre_ and zoom_. Changes
 * are stored at once and appear at the next paintEvent. A click tries the toolbar first and the
 * vehicles second, and Report delivers the outcome through the event queue.
 */
#include "outside/marrowin/map_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "outside/marrowin/map_projection.h"

namespace marrowin {

namespace {

const QColor kBackground(0xe9, 0xe6, 0xdf);
constexpr int kVehicleHitRadius = 14;
constexpr int kClickSlop = 4;
constexpr int kTipWidth = 240;
// The vehicle's name and speed lines start this far below its position; its
// arrow reaches this far around it; the tip keeps this gap to them.
constexpr int kLabelDrop = 14;
constexpr double kArrowReach = 12;
constexpr double kTipGap = 4;

// A length of 1, 2 or 5 times a power of ten, in metres, that takes at most
// `pixels` at `metresPerPixel`.
double RoundScaleLength(double metresPerPixel, int pixels) {
    // At the equator and zoom 12 a pixel is about 38.2 metres, so 100 pixels hold about 3822. The
    // step is then 1000; 5000 is too long and 2000 is taken.
    const double most = metresPerPixel * pixels;
    double step = std::pow(10.0, std::floor(std::log10(most)));
    for (double factor : {5.0, 2.0, 1.0})
        if (factor * step <= most) return factor * step;
    // Rounding in log10 and pow can leave the step just above the limit; it is then used as it is.
    return step;
}

}  // namespace

MapView::MapView(QWidget* parent, int type, int zoom, QPointF centre, const std::vector<int>& types)
    : QWidget(parent), type_(type), zoom_(MapProjection::ClampZoom(zoom)), centre_(centre), tiles_(type),
      toolbar_(types) {
    // Qt no longer clears the widget before painting, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A host laid out while hidden gets its size only when shown, after the
    // program's last MAP_MoveWnd: follow its resizes as well.
    if (parent) parent->installEventFilter(this);
    Refit();
    // A child added to a parent that is already visible stays hidden until it is shown.
    show();
}

bool MapView::eventFilter(QObject* watched, QEvent* event) {
    // The resize is only observed; the parent still receives its event.
    if (watched == parentWidget() && event->type() == QEvent::Resize) Refit();
    return QWidget::eventFilter(watched, event);
}

MapView::~MapView() = default;

void MapView::SetCallback(void* user, MAP_MarkerCallback callback) {
    user_ = user;
    callback_ = callback;
}

void MapView::ShowToolbar(bool show) {
    toolbarShown_ = show;
    update();
}

void MapView::SetCenter(QPointF centre, int zoom) {
    centre_ = centre;
    zoom_ = MapProjection::ClampZoom(zoom);
    update();
}

void MapView::Refit() {
    if (parentWidget()) setGeometry(parentWidget()->rect());
    // Done here as well as in resizeEvent, because Qt holds back the resize event of a hidden
    // widget.
    toolbar_.Layout(size());
    update();
}

void MapView::InsertVehicle(int id) {
    // Creates the entry if it is new and leaves an existing one unchanged. Painting and clicks
    // skip a vehicle until UpdateVehicle has marked it placed.
    vehicles_[id];
    update();
}

void MapView::SetVehicleName(int id, const QString& name) {
    auto found = vehicles_.find(id);
    // A name for an unknown id is dropped, while UpdateVehicle creates the vehicle.
    if (found == vehicles_.end()) return;
    found->second.name = name;
    update();
}

void MapView::UpdateVehicle(int id, QPointF world, int compass, const QString& speed, const QString& tip) {
    Vehicle& vehicle = vehicles_[id];
    vehicle.world = world;
    // Wraps into the eight sectors: 8 becomes 0 and -1 becomes 7.
    vehicle.compass = compass & 7;
    vehicle.speed = speed;
    vehicle.tip = tip;
    vehicle.placed = true;
    update();
}

void MapView::SelectVehicle(int id) {
    // The id is not checked. Whoever uses selected_ looks it up, so a selection made early takes
    // effect once that vehicle is placed.
    selected_ = id;
    update();
}

void MapView::DeleteVehicle(int id) {
    vehicles_.erase(id);
    // Otherwise a vehicle inserted later under the same id would start out selected.
    if (selected_ == id) selected_ = -1;
    update();
}

QPointF MapView::Origin() const {
    // World pixel at the view's top left corner. At zoom 1 the world is 512 pixels, so a centre of
    // (0.5, 0.5) in a 400 by 300 view gives (56, 106), and ToView puts that centre at (200, 150).
    return centre_ * MapProjection::WorldPixels(zoom_) - QPointF(width() / 2.0, height() / 2.0);
}

QPointF MapView::ToView(QPointF world) const { return world * MapProjection::WorldPixels(zoom_) - Origin(); }

void MapView::resizeEvent(QResizeEvent*) { toolbar_.Layout(size()); }

void MapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    PaintTiles(painter);
    const QPointF origin = Origin();
    // Whole pixels, so the layer is not redrawn for a sub-pixel change.
    const QPointF layerOrigin(std::floor(origin.x()), std::floor(origin.y()));
    // The cut-off fraction is given back as an offset: with an origin of 56.7 the layer is
    // rendered for 56 and drawn at -0.7, which keeps the tracks in line with the vehicles.
    painter.drawImage(layerOrigin - origin, tracks_.Render(size(), layerOrigin, zoom_));
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [id, vehicle] : vehicles_)
        if (vehicle.placed) PaintVehicle(painter, vehicle);
    // Painted after all vehicles so that none covers the tip; the scale bar and toolbar still go
    // on top.
    if (auto found = vehicles_.find(selected_); found != vehicles_.end() && found->second.placed)
        PaintTip(painter, found->second);
    PaintScaleBar(painter);
    if (toolbarShown_) toolbar_.Paint(painter, type_);
}

void MapView::PaintTiles(QPainter& painter) {
    if (!tiles_.HasFile()) return;
    const QPointF origin = Origin();
    const int tile = MapProjection::kTilePixels;
    // Tiles along each side of the world. The clamped zoom keeps this shift in range: 19 gives
    // 524288.
    const int count = 1 << zoom_;
    const int firstX = std::max(0, static_cast<int>(std::floor(origin.x() / tile)));
    const int firstY = std::max(0, static_cast<int>(std::floor(origin.y() / tile)));
    // floor matters left of the world: a right edge at -100 gives -1 and an empty loop, where a
    // plain cast would give tile 0. The limits also mean that the map does not repeat past its
    // edges.
    const int lastX = std::min(count - 1, static_cast<int>(std::floor((origin.x() + width()) / tile)));
    const int lastY = std::min(count - 1, static_cast<int>(std::floor((origin.y() + height()) / tile)));
    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            const QImage picture = tiles_.Tile(zoom_, x, y);
            // The background stays visible where a tile is missing.
            if (picture.isNull()) continue;
            const QRectF target(x * double(tile) - origin.x(), y * double(tile) - origin.y(), tile, tile);
            painter.drawImage(target, picture);
        }
    }
}

void MapView::PaintVehicle(QPainter& painter, const Vehicle& vehicle) const {
    const QPointF at = ToView(vehicle.world);
    painter.save();
    painter.translate(at);
    // The arrow is drawn pointing up and turns clockwise about the vehicle's position, which the
    // translation has made the zero point; sector 2 points right.
    painter.rotate(vehicle.compass * 45.0);
    QPainterPath arrow;
    arrow.moveTo(0, -12);
    arrow.lineTo(8, 9);
    arrow.lineTo(0, 4);
    arrow.lineTo(-8, 9);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(QColor(0xd0, 0x20, 0x20));
    painter.drawPath(arrow);
    // Undoes the rotation before the text is drawn, so the labels stay upright.
    painter.restore();
    painter.setPen(Qt::black);
    const QFontMetrics metrics = painter.fontMetrics();
    int line = static_cast<int>(at.y()) + kLabelDrop;
    for (const QString& text : {vehicle.name, vehicle.speed}) {
        if (text.isEmpty()) continue;
        const int width = metrics.horizontalAdvance(text);
        // drawText takes the baseline, hence the ascent. An empty name takes no line, so the speed
        // moves up into its place.
        painter.drawText(QPointF(at.x() - width / 2.0, line + metrics.ascent()), text);
        line += metrics.height();
    }
}

// Repeats the label layout of PaintVehicle for PaintTip, so a change to the lines there has to be
// made here too. The arrow counts as a square that fits no particular heading.
QRectF MapView::VehicleMarkBounds(const QFontMetrics& metrics, const Vehicle& vehicle) const {
    const QPointF at = ToView(vehicle.world);
    QRectF bounds(at.x() - kArrowReach, at.y() - kArrowReach, 2 * kArrowReach, 2 * kArrowReach);
    double line = at.y() + kLabelDrop;
    for (const QString& text : {vehicle.name, vehicle.speed}) {
        if (text.isEmpty()) continue;
        const double width = metrics.horizontalAdvance(text);
        bounds |= QRectF(at.x() - width / 2.0, line, width, metrics.height());
        line += metrics.height();
    }
    return bounds;
}

void MapView::PaintTip(QPainter& painter, const Vehicle& vehicle) const {
    const QPointF at = ToView(vehicle.world);
    if (vehicle.tip.isEmpty() || !QRectF(rect()).contains(at)) return;
    QTextDocument document;
    // Has to come before setHtml, since a default style sheet applies only to HTML set after it.
    document.setDefaultStyleSheet(QStringLiteral(".b { font-weight: bold; }"));
    document.setHtml(vehicle.tip);
    // A view narrower than the tip wraps it to its own width, never cutting
    // it at the edge.
    const qreal widest = std::min<qreal>(kTipWidth, width());
    document.setTextWidth(widest);
    // The first width makes long text wrap; this one then shrinks the box around short text. An
    // ideal width of 80 with margins of 4 gives 88.
    document.setTextWidth(std::min<qreal>(document.idealWidth() + 2 * document.documentMargin(), widest));
    const QSizeF size = document.size();
    // Beside the vehicle's arrow and its name and speed lines, never over
    // them: to the right, else to the left, else above or below. Where none
    // of those fits the view, each is pulled into it and the one that covers
    // least of the arrow and its lines is taken.
    const QRectF mark = VehicleMarkBounds(painter.fontMetrics(), vehicle);
    // std::clamp needs its upper bound not below the lower one, so a tip taller than the view gets
    // 0 and starts at the top edge.
    const double besideY = std::clamp(at.y() - size.height() / 2, 0.0, std::max(0.0, height() - size.height()));
    const double aboveBelowX = std::clamp(at.x() - size.width() / 2, 0.0, std::max(0.0, width() - size.width()));
    // With the arrow alone both terms give 16 to the right of the vehicle. A name 100 wide reaches
    // 50 to the right, so the tip moves out to 54.
    const QPointF places[] = {{std::max(at.x() + 16, mark.right() + kTipGap), besideY},
                              {mark.left() - kTipGap - size.width(), besideY},
                              {aboveBelowX, mark.top() - kTipGap - size.height()},
                              {aboveBelowX, mark.bottom() + kTipGap}};
    const auto inView = [&](const QPointF& place) {
        return QPointF(std::clamp(place.x(), 0.0, std::max(0.0, width() - size.width())),
                       std::clamp(place.y(), 0.0, std::max(0.0, height() - size.height())));
    };
    const auto covered = [&](const QPointF& place) {
        // Rectangles that do not meet intersect in an empty one, which gives an area of 0.
        const QRectF over = QRectF(place, size) & mark;
        return over.width() * over.height();
    };
    // Only a strictly smaller overlap replaces the choice, so the order of places is the order of
    // preference and the first one that covers nothing stays.
    QPointF topLeft = inView(places[0]);
    for (const QPointF& place : places)
        if (covered(inView(place)) < covered(topLeft)) topLeft = inView(place);
    painter.save();
    painter.translate(topLeft);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(QColor(0xff, 0xff, 0xf4));
    painter.drawRect(QRectF(QPointF(0, 0), size));
    document.drawContents(&painter);
    painter.restore();
}

void MapView::PaintScaleBar(QPainter& painter) const {
    double longitude = 0, latitude = 0;
    // The Mercator scale changes with latitude, so the bar holds for the latitude at the view's
    // centre.
    MapProjection::FromWorld(centre_, longitude, latitude);
    const double metresPerPixel = MapProjection::MetresPerPixel(latitude, zoom_);
    const double metres = RoundScaleLength(metresPerPixel, 100);
    // 2000 metres at about 38.2 per pixel give a bar of 52 pixels.
    const int pixels = static_cast<int>(std::lround(metres / metresPerPixel));
    const QString label = metres >= 1000 ? QStringLiteral("%1 km").arg(metres / 1000) : QStringLiteral("%1 m").arg(metres);
    const int left = 10, base = height() - 10;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(left, base, left + pixels, base);
    painter.drawLine(left, base - 5, left, base);
    painter.drawLine(left + pixels, base - 5, left + pixels, base);
    painter.drawText(QPointF(left + 4, base - 6), label);
    painter.restore();
}

void MapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    pressAt_ = event->position().toPoint();
    // The drag is measured from this saved centre rather than from move to move, so rounding does
    // not add up and a click can restore it.
    pressCentre_ = centre_;
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPointF moved = event->position() - QPointF(pressAt_);
    // The map follows the pointer, so the centre moves the other way: at zoom 1, 51.2 pixels to
    // the right take 0.1 off x.
    centre_ = pressCentre_ - moved / MapProjection::WorldPixels(zoom_);
    update();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    // Only the press and release points count: 2 across and 2 down is still a click, 3 and 2 is a
    // drag. The small pan is undone first, so the press point is tested against the view as it was
    // when pressed.
    if ((event->position().toPoint() - pressAt_).manhattanLength() <= kClickSlop) {
        centre_ = pressCentre_;
        Click(pressAt_);
    }
}

void MapView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch is 120, so 240 zooms by two levels and anything under 120 by none.
    // SetCenter keeps the sum within the allowed zooms.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) SetCenter(centre_, zoom_ + steps);
}

bool MapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolbarShown_) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const ToolbarButton* button = toolbar_.HitTest(help->pos()))
            QToolTip::showText(help->globalPos(), toolbar_.ToolTip(*button, language_), this);
        else
            QToolTip::hideText();
        // Marks the event as handled; with the toolbar hidden it goes to QWidget instead.
        return true;
    }
    return QWidget::event(event);
}

void MapView::Click(QPoint point) {
    if (toolbarShown_) {
        // A hit on a button ends the click, so a vehicle lying beneath it is not reported.
        if (const ToolbarButton* button = toolbar_.HitTest(point)) {
            switch (button->kind) {
            case ToolbarButton::Kind::ZoomIn: SetCenter(centre_, zoom_ + 1); break;
            case ToolbarButton::Kind::ZoomOut: SetCenter(centre_, zoom_ - 1); break;
            case ToolbarButton::Kind::Centre:
                if (auto found = vehicles_.find(selected_); found != vehicles_.end() && found->second.placed)
                    SetCenter(found->second.world, zoom_);
                break;
            // Only tells the host. type_ and the tiles stay as they are.
            case ToolbarButton::Kind::Type: Report(MAP_EVENT_TYPE_CHOSEN, button->type, 0); break;
            }
            return;
        }
    }
    for (const auto& [id, vehicle] : vehicles_) {
        if (!vehicle.placed) continue;
        const QPointF distance = ToView(vehicle.world) - QPointF(point);
        // The first vehicle found within the radius is reported, even if a later one is nearer.
        if (std::hypot(distance.x(), distance.y()) <= kVehicleHitRadius) {
            Report(MAP_EVENT_VEHICLE_CLICK, type_, id);
            return;
        }
    }
}

void MapView::Report(int code, int value, int a) {
    if (!callback_) return;
    // Queued with this view as context: a view freed meanwhile calls nothing.
    QMetaObject::invokeMethod(
        this,
        [this, code, value, a] {
            // Checked again because SetCallback may have cleared it since the event was queued;
            // the callback and user pointer are those set at delivery. The text is a temporary
            // that lives only until the callback returns, so the callee has to copy what it keeps.
            if (callback_) callback_(code, QString::number(value).toStdWString().c_str(), a, 0, user_);
        },
        Qt::QueuedConnection);
}

}  // namespace marrowin
