// The program's way into the map view: one CGMap per map window holds the map
// handle, the id of the vehicle shown and the id of its track; it writes the
// map page from its template and turns each handled GPS fix into a vehicle
// update with a rich-text tip. Every call goes through Marrowin()'s table and
// is made on the GUI thread. The destructor releases nothing: only FreeMap
// frees the map.
#pragma once

#include <QString>

#include "platform/core/win_types.h"
#include "media_source/zidero.h"
#include "texts/marrowin_calls.h"

class QWidget;

// What the map view calls for events on its markers and toolbar; `user` is
// the CGMap that registered it.
using MapMarkerCallback = MAP_MarkerCallback;

class CGMap {
public:
    CGMap() = default;
    virtual ~CGMap() = default;

    // 1 when the map view made the map in `parent`, else 0 (the marker
    // callback is registered either way).
    int InitMap(int type, QWidget* parent, const QString& longitude, const QString& latitude);
    // The map page from its template in the program folder, with the map key
    // put in, written privately to the cache folder. Failures leave one trace
    // line that never holds the key.
    void WriteMapPage();
    void SetMarkerCallback(MapMarkerCallback callback);
    bool IsLoadComplete();
    int ShowToolbar();
    void SetCenter(const QString& longitude, const QString& latitude);
    // The parent moved or changed size.
    void MoveWnd();
    // True when a track exists afterwards.
    bool EnsureTrack();
    // Shows one fix: the first one inserts, names and selects the vehicle;
    // with a track, the point is added to it.
    void UpdateVehicle(int id, const QString& name, const QString& longitude, const QString& latitude,
                       const QString& speed, int compass, const ZIDERO_GPS_INFO& gps,
                       const ZIDERO_EXTRA_INFO& status, const SYSTEMTIME& time, const QString* extra);
    void DeleteVehicle(int id);
    void DeleteTrack();
    void ClearTrack();
    void FreeMap();
    // Kept for callers; the map has no label.
    void SetLabelW(const QString& text);

    int MapHandle() const { return m_hMap; }
    int TrackId() const { return m_trackId; }
    int VehicleId() const { return m_vehicleId; }

    // The zoom level the map starts at for `type`, and its toolbar's types.
    static int InitialZoom(int type);
    static QString TypeList(int type);

private:
    int m_hMap = 0;
    int m_trackId = -1;
    int m_vehicleId = -1;
};
