// One map window: a child widget filling its parent (refitted by MAP_MoveWnd
// and whenever the parent is resized) that draws, over a plain
// background and the local tiles of its map type, the tracks, the vehicles
// (arrow turned by compass sector, name and speed as plain text), the rich-
// text tip of the selected vehicle, a scale bar and the toolbar. Drag pans,
// the wheel zooms. Clicks on a vehicle or a type button reach the registered
// callback after the mouse event has returned. Fetches nothing, ever.
// GUI thread only.
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "outside/marrowin/include/marrowin.h"
#include "outside/marrowin/map_toolbar.h"
#include "outside/marrowin/tile_source.h"
#include "outside/marrowin/track_layer.h"

namespace marrowin {

class MapView : public QWidget {
public:
    MapView(QWidget* parent, int type, int zoom, QPointF centre, const std::vector<int>& types);
    ~MapView() override;

    void SetCallback(void* user, MAP_MarkerCallback callback);
    void SetLanguage(const QString& language) { language_ = language; }
    void ShowToolbar(bool show);
    bool ToolbarShown() const { return toolbarShown_; }
    // `centre` in world coordinates.
    void SetCenter(QPointF centre, int zoom);
    QPointF Centre() const { return centre_; }
    int Zoom() const { return zoom_; }
    // Fills the parent again.
    void Refit();

    bool HasVehicle(int id) const { return vehicles_.count(id) != 0; }
    void InsertVehicle(int id);
    void SetVehicleName(int id, const QString& name);
    void UpdateVehicle(int id, QPointF world, int compass, const QString& speed, const QString& tip);
    void SelectVehicle(int id);
    void DeleteVehicle(int id);

    TrackLayer& Tracks() { return tracks_; }
    // A track changed: one repaint draws what is queued.
    void ScheduleTrackPaint() { update(); }

    // Where a world point lies in the view, in pixels.
    QPointF ToView(QPointF world) const;
    const MapToolbar& Toolbar() const { return toolbar_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Vehicle {
        QString name;
        QString speed;
        QString tip;
        QPointF world;
        int compass = 0;
        bool placed = false;
    };

    QPointF Origin() const;
    void PaintTiles(QPainter& painter);
    void PaintVehicle(QPainter& painter, const Vehicle& vehicle) const;
    void PaintTip(QPainter& painter, const Vehicle& vehicle) const;
    // Where the vehicle's arrow and its name and speed lines are drawn.
    QRectF VehicleMarkBounds(const QFontMetrics& metrics, const Vehicle& vehicle) const;
    void PaintScaleBar(QPainter& painter) const;
    void Click(QPoint point);
    // Calls the callback once control is back in the event loop.
    void Report(int code, int value, int a);

    const int type_;
    int zoom_;
    QPointF centre_;
    TileSource tiles_;
    TrackLayer tracks_;
    MapToolbar toolbar_;
    bool toolbarShown_ = false;
    QString language_;
    std::map<int, Vehicle> vehicles_;
    int selected_ = -1;
    void* user_ = nullptr;
    MAP_MarkerCallback callback_ = nullptr;
    QPoint pressAt_;
    QPointF pressCentre_;
    bool pressed_ = false;
};

}  // namespace marrowin
