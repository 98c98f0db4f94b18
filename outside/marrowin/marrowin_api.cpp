// The MAP_ calls over the map registry and its views.
#include "outside/marrowin/include/marrowin.h"

#include <QCoreApplication>
#include <QThread>

#include "foundation/helpers/log.h"
#include "outside/marrowin/coordinate_text.h"
#include "outside/marrowin/map_projection.h"
#include "outside/marrowin/map_registry.h"
#include "outside/marrowin/map_toolbar.h"
#include "platform/core/call_guard.h"

namespace {

using marrowin::MapRegistry;
using marrowin::MapView;

constexpr int kOk = 0;
constexpr int kBadArgument = 1;
constexpr int kNotInitialized = 2;
constexpr int kWrongThread = 3;

enum class Needs { Nothing, Initialized };

// Logs the exception being handled; call only inside a handler.
void LogMapCallFailure(const char* name) {
    // The text can be null, and passing null to %s would be undefined, so that case gets its own
    // line.
    if (const char* what = core::CaughtExceptionText())
        CLog::Write(CLog::GetInstance(), 2, "%s failed: %s", name, what);
    else
        CLog::Write(CLog::GetInstance(), 2, "%s failed", name);
}

// Runs a call on the GUI thread, after MAP_Initialize when it `needs` it,
// turning every exception into a bad-argument status.
template <class Call>
int Guarded(const char* name, Needs needs, Call&& call) {
    // The checks run inside the guarded lambda, so an exception from them or from `call` is logged
    // under `name` and becomes kBadArgument instead of crossing the C boundary.
    return core::GuardedCall(
        kBadArgument,
        [&]() -> int {
            const QCoreApplication* application = QCoreApplication::instance();
            // This comes before the registry is touched, which has no lock here. With no
            // application object there is no GUI thread to compare with, so that also gives
            // kWrongThread.
            if (application == nullptr || QThread::currentThread() != application->thread()) {
                CLog::Write(CLog::GetInstance(), 2, "%s called off the GUI thread", name);
                return kWrongThread;
            }
            if (needs == Needs::Initialized && !MapRegistry::Get().initialized) return kNotInitialized;
            return call(MapRegistry::Get());
        },
        [name] { LogMapCallFailure(name); });
}

// Null and empty text look alike after this, so calls that must refuse null test the pointer
// first.
QString Text(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

// `world` is written only after both texts parse, so a failed call leaves the caller's point as it
// was.
bool ParsePosition(const wchar_t* longitude, const wchar_t* latitude, QPointF& world) {
    double x = 0, y = 0;
    if (!marrowin::ParseLongitude(longitude, x) || !marrowin::ParseLatitude(latitude, y)) return false;
    world = marrowin::MapProjection::ToWorld(x, y);
    return true;
}

// Runs `call` on the live view of `handle`.
template <class Call>
int OnMap(const char* name, int handle, Call&& call) {
    // An unknown handle and one whose view is gone give the same kBadArgument, so `call` can use
    // its reference without a test.
    return Guarded(name, Needs::Initialized, [&](MapRegistry& registry) {
        MapView* view = registry.Find(handle);
        return view ? call(*view) : kBadArgument;
    });
}

// Runs `call` on the view that holds the track. Both the registry's track table and the view's own
// layer must know the id, so the two have to be changed together.
template <class Call>
int OnTrack(const char* name, int trackId, Call&& call) {
    return Guarded(name, Needs::Initialized, [&](MapRegistry& registry) {
        MapView* view = registry.FindTrackView(trackId);
        return view && view->Tracks().HasTrack(trackId) ? call(*view) : kBadArgument;
    });
}

}  // namespace

extern "C" {

int MAP_Initialize(void) {
    // Calling this again just sets the flag again: existing maps, handles and settings stay.
    return Guarded("MAP_Initialize", Needs::Nothing, [](MapRegistry& registry) {
        registry.initialized = true;
        return kOk;
    });
}

int MAP_UnInitialize(void) {
    // A second call in a row returns kNotInitialized, because the flag is already down when
    // Guarded checks it.
    return Guarded("MAP_UnInitialize", Needs::Initialized, [](MapRegistry& registry) {
        registry.Clear();
        registry.initialized = false;
        return kOk;
    });
}

int MAP_LoadSkin(const wchar_t* name) {
    return Guarded("MAP_LoadSkin", Needs::Initialized, [&](MapRegistry& registry) {
        if (!name) return kBadArgument;
        registry.skin = Text(name);
        return kOk;
    });
}

int MAP_InitLangague(const wchar_t* name) {
    return Guarded("MAP_InitLangague", Needs::Initialized, [&](MapRegistry& registry) {
        if (!name) return kBadArgument;
        registry.language = Text(name);
        // Existing views are told here, and later ones take the stored name in MAP_InitMap. An
        // entry can outlive its widget, hence the null test.
        for (auto& [handle, view] : registry.maps)
            if (view) view->SetLanguage(registry.language);
        return kOk;
    });
}

int MAP_SetMapIPPort(const wchar_t* ip, const wchar_t* port) {
    return Guarded("MAP_SetMapIPPort", Needs::Initialized, [&](MapRegistry& registry) {
        // Null is accepted for either text and stored as an empty string.
        registry.serverIp = Text(ip);
        registry.serverPort = Text(port);
        return kOk;
    });
}

int MAP_SetMapLoadPos(int flag) {
    return Guarded("MAP_SetMapLoadPos", Needs::Initialized, [&](MapRegistry& registry) {
        registry.loadPos = flag;
        return kOk;
    });
}

int MAP_InitMap(int type, QWidget* parent, int zoom, const wchar_t* longitude, const wchar_t* latitude,
                int /*reserved1*/, const wchar_t* style, int /*reserved2*/, const wchar_t* typeList, int* handle,
                int /*reserved3*/) {
    return Guarded("MAP_InitMap", Needs::Initialized, [&](MapRegistry& registry) {
        QPointF centre;
        // All arguments are checked before anything is created, so a refused call leaves `*handle`
        // and the registry unchanged. A null style reads as empty text and is refused like any
        // other that is not "default".
        if (!parent || !handle || Text(style) != QLatin1String("default") ||
            !ParsePosition(longitude, latitude, centre))
            return kBadArgument;
        // The view is a child of `parent`, and Qt deletes children with their parent. The registry
        // therefore does not own it and must cope with a view that has disappeared. The handle is
        // taken after construction, so an exception there uses up no number.
        auto* view = new MapView(parent, type, zoom, centre, marrowin::ParseTypeList(Text(typeList)));
        view->SetLanguage(registry.language);
        *handle = registry.nextHandle++;
        registry.maps[*handle] = view;
        return kOk;
    });
}

int MAP_SetMapMarkerCB(int handle, void* user, MAP_MarkerCallback callback) {
    return OnMap("MAP_SetMapMarkerCB", handle, [&](MapView& view) {
        view.SetCallback(user, callback);
        return kOk;
    });
}

int MAP_IsLoadComplete(int handle) {
    // Tiles are read from a local file while drawing, so there is no loading to wait for and a
    // live map counts as complete.
    return OnMap("MAP_IsLoadComplete", handle, [](MapView&) { return kOk; });
}

int MAP_ShowToolbar(int handle, int position, int show) {
    return OnMap("MAP_ShowToolbar", handle, [&](MapView& view) {
        constexpr int kTopRight = 8;
        // The position is checked even when hiding, so MAP_ShowToolbar(handle, 0, 0) fails and
        // leaves the toolbar as it is.
        if (position != kTopRight) return kBadArgument;
        view.ShowToolbar(show != 0);
        return kOk;
    });
}

int MAP_SetCenter(int handle, const wchar_t* longitude, const wchar_t* latitude, int zoom, int /*reserved*/) {
    return OnMap("MAP_SetCenter", handle, [&](MapView& view) {
        QPointF centre;
        // Both coordinates must parse before the view moves, so bad text changes neither the
        // centre nor the zoom.
        if (!ParsePosition(longitude, latitude, centre)) return kBadArgument;
        view.SetCenter(centre, zoom);
        return kOk;
    });
}

int MAP_MoveWnd(int handle) {
    return OnMap("MAP_MoveWnd", handle, [](MapView& view) {
        view.Refit();
        return kOk;
    });
}

int MAP_FreeMap(int handle) {
    return Guarded("MAP_FreeMap", Needs::Initialized, [&](MapRegistry& registry) {
        // The table is searched directly rather than through OnMap, so an entry whose widget has
        // already gone is still removed. That call returns kBadArgument even though it has cleaned
        // up.
        const auto found = registry.maps.find(handle);
        if (found == registry.maps.end()) return kBadArgument;
        MapView* view = found->second.data();
        registry.maps.erase(found);
        // The map's track ids go with it, or they would keep pointing at a handle that no longer
        // exists.
        std::erase_if(registry.trackMaps, [&](const auto& entry) { return entry.second == handle; });
        if (!view) return kBadArgument;
        // Later, since the caller may be running inside the view's own callback.
        view->hide();
        // The registry entry is already erased, so calls arriving before the event loop deletes
        // the widget cannot reach it by its handle.
        view->deleteLater();
        return kOk;
    });
}

int MAP_InsertVehicle(int handle, int id) {
    return OnMap("MAP_InsertVehicle", handle, [&](MapView& view) {
        view.InsertVehicle(id);
        return kOk;
    });
}

int MAP_SetVehicleName(int handle, int id, const wchar_t* name) {
    return OnMap("MAP_SetVehicleName", handle, [&](MapView& view) {
        // An empty name is allowed and a null one is not; the pointer test is needed because Text
        // would make them equal.
        if (!name || !view.HasVehicle(id)) return kBadArgument;
        view.SetVehicleName(id, Text(name));
        return kOk;
    });
}

int MAP_UpdateVehicle(int handle, int id, const wchar_t* longitude, const wchar_t* latitude, int compass,
                      int /*reserved*/, const wchar_t* speed, const wchar_t* /*icon*/, const wchar_t* tip) {
    return OnMap("MAP_UpdateVehicle", handle, [&](MapView& view) {
        QPointF world;
        if (!ParsePosition(longitude, latitude, world)) return kBadArgument;
        // Null speed or tip is accepted and passed on as an empty string; only the position can
        // make this call fail.
        view.UpdateVehicle(id, world, compass, Text(speed), Text(tip));
        return kOk;
    });
}

int MAP_SelectVehicle(int handle, int id) {
    return OnMap("MAP_SelectVehicle", handle, [&](MapView& view) {
        if (!view.HasVehicle(id)) return kBadArgument;
        view.SelectVehicle(id);
        return kOk;
    });
}

int MAP_DeleteVehicle(int handle, int id) {
    return OnMap("MAP_DeleteVehicle", handle, [&](MapView& view) {
        if (!view.HasVehicle(id)) return kBadArgument;
        view.DeleteVehicle(id);
        return kOk;
    });
}

int MAP_TKInsertTrack(int handle, int* trackId) {
    return Guarded("MAP_TKInsertTrack", Needs::Initialized, [&](MapRegistry& registry) {
        MapView* view = registry.Find(handle);
        // Checked before a number is taken, so a refused call uses up no track id.
        if (!view || !trackId) return kBadArgument;
        *trackId = registry.nextTrack++;
        // Track ids come from one counter shared by all maps, so an id alone leads back to its map
        // and the other track calls need no handle.
        registry.trackMaps[*trackId] = handle;
        view->Tracks().AddTrack(*trackId);
        return kOk;
    });
}

int MAP_TKPushPoint(int trackId, const wchar_t* longitude, const wchar_t* latitude) {
    return OnTrack("MAP_TKPushPoint", trackId, [&](MapView& view) {
        QPointF world;
        if (!ParsePosition(longitude, latitude, world)) return kBadArgument;
        // This stores the point without asking for a repaint; MAP_TKDrawPoint does that, so a
        // caller can push many points and draw them once.
        view.Tracks().PushPoint(trackId, world);
        return kOk;
    });
}

int MAP_TKDrawPoint(int trackId) {
    return OnTrack("MAP_TKDrawPoint", trackId, [&](MapView& view) {
        view.Tracks().QueueNewSegments(trackId);
        // Qt merges update requests made before the next paint, so several draw calls in a row can
        // cost a single repaint.
        view.ScheduleTrackPaint();
        return kOk;
    });
}

int MAP_TKDeleteTrack(int trackId) {
    return OnTrack("MAP_TKDeleteTrack", trackId, [&](MapView& view) {
        view.Tracks().DeleteTrack(trackId);
        // The layer and the registry both drop the id, so a second delete of the same track
        // returns kBadArgument.
        MapRegistry::Get().trackMaps.erase(trackId);
        view.ScheduleTrackPaint();
        return kOk;
    });
}

int MAP_FixGps(double longitude, double latitude, double* fixedLongitude, double* fixedLatitude) {
    // This call bypasses Guarded: it touches no shared state, so it works before MAP_Initialize
    // and on any thread. The coordinates are handed back unchanged.
    if (!fixedLongitude || !fixedLatitude) return kBadArgument;
    *fixedLongitude = longitude;
    *fixedLatitude = latitude;
    return kOk;
}

int MAP_ConvertGps(int mode, double longitude, double latitude, int target, double* x, double* y) {
    if (!x || !y) return kBadArgument;
    *x = longitude;
    *y = latitude;
    // Only mode 0 with target 2 reports success. The outputs are filled in either way, so mode 1
    // returns kBadArgument with x and y already holding the input.
    return mode == 0 && target == 2 ? kOk : kBadArgument;
}

}  // extern "C"
