/*
 * Joins the map seam's interface to CGMap's implementation: calls go down to the base class, and
 * map events come back through Thunk to the stored callback. The CGMap:: prefix matters, since a
 * plain IsLoadComplete() inside the override would call itself without end.
 */
#include "views/video_page_map.h"

int VideoPageMap::InitMap(int type, QWidget* host, const QString& longitude, const QString& latitude) {
    return CGMap::InitMap(type, host, longitude, latitude);
}

void VideoPageMap::SetMarkerCallback(Callback callback) {
    // Stored before Thunk is registered, so an event that arrives at once already finds it.
    callback_ = std::move(callback);
    CGMap::SetMarkerCallback(Thunk);
}

// The pointer goes back through CGMap, the type it was made from, because with two bases the
// addresses may differ.
void VideoPageMap::Thunk(int code, const wchar_t* text, int, int, void* user) {
    // The map view hands back the CGMap that registered the callback.
    auto* map = static_cast<VideoPageMap*>(static_cast<CGMap*>(user));
    // An empty callback drops the event. The text is copied into a QString, so the receiver may
    // keep it.
    if (map->callback_) map->callback_(code, text ? QString::fromWCharArray(text) : QString());
}

bool VideoPageMap::IsLoadComplete() { return CGMap::IsLoadComplete(); }

void VideoPageMap::ShowToolbar() { CGMap::ShowToolbar(); }

void VideoPageMap::MoveWnd() { CGMap::MoveWnd(); }

void VideoPageMap::FreeMap() { CGMap::FreeMap(); }

void VideoPageMap::SetCenter(const QString& longitude, const QString& latitude) {
    CGMap::SetCenter(longitude, latitude);
}

bool VideoPageMap::EnsureTrack() { return CGMap::EnsureTrack(); }

void VideoPageMap::UpdateVehicle(int id, const QString& name, const QString& longitude, const QString& latitude,
                                 const QString& speedText, int sector, const ZIDERO_GPS_INFO& gps,
                                 const ZIDERO_EXTRA_INFO& extra, const SYSTEMTIME& time, const QString& secondName) {
    // The pointer is never null here, so an empty second name is still passed on as a name.
    CGMap::UpdateVehicle(id, name, longitude, latitude, speedText, sector, gps, extra, time, &secondName);
}

void VideoPageMap::DeleteVehicle(int id) { CGMap::DeleteVehicle(id); }

void VideoPageMap::DeleteTrack() { CGMap::DeleteTrack(); }

void VideoPageMap::ClearTrack() { CGMap::ClearTrack(); }
