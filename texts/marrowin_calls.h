// The one table through which the program calls the map view: the library's
// own functions unless a test swaps in its own with ScopedMarrowinCalls to
// count and answer calls. GUI thread.
#pragma once

#include "outside/marrowin/include/marrowin.h"

struct MarrowinCalls {
    decltype(&MAP_Initialize) initialize;
    decltype(&MAP_UnInitialize) uninitialize;
    decltype(&MAP_LoadSkin) loadSkin;
    decltype(&MAP_InitLangague) initLanguage;
    decltype(&MAP_SetMapIPPort) setMapIpPort;
    decltype(&MAP_SetMapLoadPos) setMapLoadPos;
    decltype(&MAP_InitMap) initMap;
    decltype(&MAP_SetMapMarkerCB) setMapMarkerCallback;
    decltype(&MAP_IsLoadComplete) isLoadComplete;
    decltype(&MAP_ShowToolbar) showToolbar;
    decltype(&MAP_SetCenter) setCenter;
    decltype(&MAP_MoveWnd) moveWnd;
    decltype(&MAP_FreeMap) freeMap;
    decltype(&MAP_InsertVehicle) insertVehicle;
    decltype(&MAP_SetVehicleName) setVehicleName;
    decltype(&MAP_UpdateVehicle) updateVehicle;
    decltype(&MAP_SelectVehicle) selectVehicle;
    decltype(&MAP_DeleteVehicle) deleteVehicle;
    decltype(&MAP_TKInsertTrack) insertTrack;
    decltype(&MAP_TKPushPoint) pushPoint;
    decltype(&MAP_TKDrawPoint) drawPoint;
    decltype(&MAP_TKDeleteTrack) deleteTrack;
    decltype(&MAP_FixGps) fixGps;
    decltype(&MAP_ConvertGps) convertGps;

    // The library's functions.
    static MarrowinCalls Library();
};

// The table in use.
const MarrowinCalls& Marrowin();

// Puts `calls` in use for its lifetime, then restores the previous table.
class ScopedMarrowinCalls {
public:
    explicit ScopedMarrowinCalls(const MarrowinCalls& calls);
    ~ScopedMarrowinCalls();
    ScopedMarrowinCalls(const ScopedMarrowinCalls&) = delete;
    ScopedMarrowinCalls& operator=(const ScopedMarrowinCalls&) = delete;

private:
    MarrowinCalls previous_;
};
