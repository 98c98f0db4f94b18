// The map view's C interface: map windows drawn offline as Qt widgets (a
// vehicle's track, its arrow, name and tip, a scale bar and a toolbar) over
// optional tiles from local MBTiles files. Nothing is ever fetched from the
// network; the server settings are only kept.
//
// Statuses: 0 success; 1 an unknown handle or a bad argument; 2 before
// MAP_Initialize or after MAP_UnInitialize; 3 called off the GUI thread.
// Every call catches everything. Map handles and track ids are positive ints,
// counted up and never reused; track ids are global. Texts are wide; a
// coordinate text is a decimal number in degrees (ASCII, '.').
#pragma once

#include "platform/core/export.h"

class QWidget;

extern "C" {

// Called on the GUI thread after the mouse event that caused it returned, so
// the callee may free the map. Codes: MAP_EVENT_VEHICLE_CLICK with the map's
// type in decimal as text, a = the vehicle id; MAP_EVENT_TYPE_CHOSEN with the
// chosen type in decimal.
typedef void (*MAP_MarkerCallback)(int code, const wchar_t* text, int a, int b, void* user);
enum { MAP_EVENT_VEHICLE_CLICK = 102, MAP_EVENT_TYPE_CHOSEN = 201 };

CORVANE_EXPORT int MAP_Initialize(void);
// Frees every map and track.
CORVANE_EXPORT int MAP_UnInitialize(void);
// Only keeps the name: the view has no skins.
CORVANE_EXPORT int MAP_LoadSkin(const wchar_t* name);
// The tooltip language: "chinese", "english", "chinese traditional",
// "turkey", "Portugal"; English for any other name.
CORVANE_EXPORT int MAP_InitLangague(const wchar_t* name);
// Only keep the server settings: nothing is fetched.
CORVANE_EXPORT int MAP_SetMapIPPort(const wchar_t* ip, const wchar_t* port);
CORVANE_EXPORT int MAP_SetMapLoadPos(int flag);

// A map view filling `parent`, centred on the texts at zoom level `zoom`
// (1..19). `style` must be "default"; `typeList` ("0,1,3") gives one toolbar
// button per type. The new handle goes to *handle. The other arguments are
// kept for callers and have no effect.
CORVANE_EXPORT int MAP_InitMap(int type, QWidget* parent, int zoom, const wchar_t* longitude,
                               const wchar_t* latitude, int reserved1, const wchar_t* style, int reserved2,
                               const wchar_t* typeList, int* handle, int reserved3);
CORVANE_EXPORT int MAP_SetMapMarkerCB(int handle, void* user, MAP_MarkerCallback callback);
// 0 once the map exists: the view loads nothing.
CORVANE_EXPORT int MAP_IsLoadComplete(int handle);
// Position 8 is the top right corner; show 0 hides the toolbar.
CORVANE_EXPORT int MAP_ShowToolbar(int handle, int position, int show);
CORVANE_EXPORT int MAP_SetCenter(int handle, const wchar_t* longitude, const wchar_t* latitude, int zoom,
                                 int reserved);
// Refits the view to its parent (which it also follows by itself).
CORVANE_EXPORT int MAP_MoveWnd(int handle);
// Hides the view and deletes it once control returns to the event loop.
CORVANE_EXPORT int MAP_FreeMap(int handle);

CORVANE_EXPORT int MAP_InsertVehicle(int handle, int id);
CORVANE_EXPORT int MAP_SetVehicleName(int handle, int id, const wchar_t* name);
// The arrow turns by compass sector (0..7) * 45 degrees; `speed` is shown
// under the name; `icon` "" is the default arrow; `tip` is rich text shown
// while the vehicle is selected.
CORVANE_EXPORT int MAP_UpdateVehicle(int handle, int id, const wchar_t* longitude, const wchar_t* latitude,
                                     int compass, int reserved, const wchar_t* speed, const wchar_t* icon,
                                     const wchar_t* tip);
CORVANE_EXPORT int MAP_SelectVehicle(int handle, int id);
CORVANE_EXPORT int MAP_DeleteVehicle(int handle, int id);

CORVANE_EXPORT int MAP_TKInsertTrack(int handle, int* trackId);
// Adds a point; MAP_TKDrawPoint draws the points pushed since its last call.
CORVANE_EXPORT int MAP_TKPushPoint(int trackId, const wchar_t* longitude, const wchar_t* latitude);
CORVANE_EXPORT int MAP_TKDrawPoint(int trackId);
CORVANE_EXPORT int MAP_TKDeleteTrack(int trackId);

// The views draw in the fixes' own WGS-84 coordinates, so no correction is
// needed: the position comes back unchanged with 0. MAP_ConvertGps knows
// mode 0 to target 2; other modes give the position unchanged and 1. These
// two hold no state: any thread, also before MAP_Initialize.
CORVANE_EXPORT int MAP_FixGps(double longitude, double latitude, double* fixedLongitude, double* fixedLatitude);
CORVANE_EXPORT int MAP_ConvertGps(int mode, double longitude, double latitude, int target, double* x,
                                  double* y);

}  // extern "C"
