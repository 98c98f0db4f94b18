// The video page's map: a CGMap that fills the main window's map seam,
// keeps its callback and hands it the map's events, reached through the map
// view's five-argument callback with this object as its user pointer. GUI
// thread.
#pragma once

#include <QString>

#include <functional>

#include "views/g_map.h"
#include "workspace/base/telemetry_view_seams.h"

class VideoPageMap : public CGMap, public MapSeam {
public:
    using Callback = MapSeam::MarkerCallback;

    int InitMap(int type, QWidget* host, const QString& longitude, const QString& latitude) override;
    // Registers the main window's callback with the map view.
    void SetMarkerCallback(Callback callback) override;
    bool IsLoadComplete() override;
    void ShowToolbar() override;
    void MoveWnd() override;
    void FreeMap() override;

    // One vehicle and one track: the track is the played recording's.
    void SetCenter(const QString& longitude, const QString& latitude) override;
    bool EnsureTrack() override;
    void UpdateVehicle(int id, const QString& name, const QString& longitude, const QString& latitude,
                       const QString& speedText, int sector, const ZIDERO_GPS_INFO& gps,
                       const ZIDERO_EXTRA_INFO& extra, const SYSTEMTIME& time, const QString& secondName) override;
    void DeleteVehicle(int id) override;
    void DeleteTrack() override;
    void ClearTrack() override;

private:
    static void Thunk(int code, const wchar_t* text, int a, int b, void* user);

    Callback callback_;
};
