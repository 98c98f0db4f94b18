/*
 * Wraps the map view's handle-based calls in one object. InitMap obtains the handle; centring,
 * moving, vehicle, track and freeing calls return early while it is 0, and an id of -1 means there
 * is no vehicle or track. Delete both before FreeMap, because without a handle the delete calls
 * leave their ids set. Wide strings passed to the map view are temporaries that live only until
 * the call's statement ends.
 */
#include "views/g_map.h"

#include "app/setting.h"
#include "views/map_page.h"
#include "views/map_adapter.h"
#include "texts/telemetry_texts.h"

namespace {

std::wstring Wide(const QString& text) { return text.toStdWString(); }

}  // namespace

int CGMap::InitialZoom(int type) { return type == 8 ? 8 : 16; }

// An unlisted type gives a null string, which reaches initMap as empty text rather than a null
// pointer.
QString CGMap::TypeList(int type) {
    switch (type) {
    case 0:
    case 1:
    case 3: return QStringLiteral("0,1,3");
    case 8: return QStringLiteral("8");
    case 9: return QStringLiteral("9");
    default: return {};
    }
}

int CGMap::InitMap(int type, QWidget* parent, const QString& longitude, const QString& latitude) {
    // Only type 0 has its page written here. The outcome is not passed back, so the map is created
    // even when writing failed.
    if (type == 0) WriteMapPage();
    const CSetting* setting = CSetting::GetInstance();
    const MarrowinCalls& map = Marrowin();
    map.setMapIpPort(Wide(setting->GetMapIp()).c_str(), Wide(QString::number(setting->GetMapPort())).c_str());
    map.setMapLoadPos(setting->GetMapLoadPos() == 1 ? 1 : 0);
    const int result = map.initMap(type, parent, InitialZoom(type), Wide(longitude).c_str(), Wide(latitude).c_str(),
                                   0, L"default", 1, Wide(TypeList(type)).c_str(), &m_hMap, 1);
    map.setMapMarkerCallback(m_hMap, this, MapDefaultMarkerCallback);
    // The map view reports success as 0, so the result is turned round for callers; IsLoadComplete
    // reads its answer the same way.
    return result == 0 ? 1 : 0;
}

void CGMap::WriteMapPage() {
    const CSetting* setting = CSetting::GetInstance();
    ::WriteMapPage(setting->GetLanguageFileName(), setting->GetMapKey());
}

// Call this after InitMap, which supplies the handle and registers the default callback itself.
void CGMap::SetMarkerCallback(MapMarkerCallback callback) { Marrowin().setMapMarkerCallback(m_hMap, this, callback); }

bool CGMap::IsLoadComplete() { return Marrowin().isLoadComplete(m_hMap) == 0; }

int CGMap::ShowToolbar() {
    Marrowin().showToolbar(m_hMap, 8, 1);
    return 1;
}

void CGMap::SetCenter(const QString& longitude, const QString& latitude) {
    if (m_hMap == 0) return;
    Marrowin().setCenter(m_hMap, Wide(longitude).c_str(), Wide(latitude).c_str(), 16, 0);
}

void CGMap::MoveWnd() {
    if (m_hMap != 0) Marrowin().moveWnd(m_hMap);
}

bool CGMap::EnsureTrack() {
    if (m_hMap == 0) return false;
    if (m_trackId != -1) return true;
    // insertTrack stores the new id straight into m_trackId, which later calls then find and
    // reuse.
    return Marrowin().insertTrack(m_hMap, &m_trackId) == 0;
}

void CGMap::UpdateVehicle(int id, const QString& name, const QString& longitude, const QString& latitude,
                          const QString& speed, int compass, const ZIDERO_GPS_INFO& gps,
                          const ZIDERO_EXTRA_INFO& status, const SYSTEMTIME& time, const QString* extra) {
    if (m_hMap == 0) return;
    const MarrowinCalls& map = Marrowin();
    // Noted before m_vehicleId is set, because selection waits until updateVehicle has given the
    // vehicle a position. Callers keep to one id until DeleteVehicle, since only the first id seen
    // is inserted.
    const bool first = m_vehicleId == -1;
    const std::wstring lon = Wide(longitude), lat = Wide(latitude);
    if (first) {
        m_vehicleId = id;
        map.insertVehicle(m_hMap, id);
        map.setVehicleName(m_hMap, id, Wide(name).c_str());
    }
    // A track is fed only if EnsureTrack has made one already; otherwise the fix moves the vehicle
    // alone.
    if (m_trackId != -1) {
        map.pushPoint(m_trackId, lon.c_str(), lat.c_str());
        map.drawPoint(m_trackId);
    }
    const QString tip = FormatGpsTip(gps, status, time, extra);
    map.updateVehicle(m_hMap, id, lon.c_str(), lat.c_str(), compass, 0, Wide(speed).c_str(), L"",
                      Wide(tip).c_str());
    if (first) map.selectVehicle(m_hMap, m_vehicleId);
}

void CGMap::DeleteVehicle(int id) {
    if (m_hMap == 0 || m_vehicleId == -1) return;
    Marrowin().deleteVehicle(m_hMap, id);
    // With the id back at -1, the next fix inserts, names and selects a vehicle again.
    m_vehicleId = -1;
}

void CGMap::DeleteTrack() {
    if (m_hMap == 0 || m_trackId == -1) return;
    Marrowin().deleteTrack(m_trackId);
    m_trackId = -1;
}

void CGMap::ClearTrack() { DeleteTrack(); }

void CGMap::FreeMap() {
    if (m_hMap == 0) return;
    Marrowin().freeMap(m_hMap);
    m_hMap = 0;
}

void CGMap::SetLabelW(const QString& /*text*/) {}
