/*
 * Keeps the single table of map view functions that callers go through. It starts with the
 * library's own; a scoped swap copies the whole table, overwrites it and puts the copy back, so
 * nested swaps must end in reverse order.
 */
#include "texts/marrowin_calls.h"

namespace {

MarrowinCalls& CallsInUse() {
    static MarrowinCalls calls = MarrowinCalls::Library();
    return calls;
}

}  // namespace

MarrowinCalls MarrowinCalls::Library() {
    // Filled by position: the order must match the struct's fields, and two exchanged entries of
    // the same type would still compile.
    return {MAP_Initialize,    MAP_UnInitialize,   MAP_LoadSkin,        MAP_InitLangague,  MAP_SetMapIPPort,
            MAP_SetMapLoadPos, MAP_InitMap,        MAP_SetMapMarkerCB,  MAP_IsLoadComplete, MAP_ShowToolbar,
            MAP_SetCenter,     MAP_MoveWnd,        MAP_FreeMap,         MAP_InsertVehicle, MAP_SetVehicleName,
            MAP_UpdateVehicle, MAP_SelectVehicle,  MAP_DeleteVehicle,   MAP_TKInsertTrack, MAP_TKPushPoint,
            MAP_TKDrawPoint,   MAP_TKDeleteTrack,  MAP_FixGps,          MAP_ConvertGps};
}

const MarrowinCalls& Marrowin() { return CallsInUse(); }

ScopedMarrowinCalls::ScopedMarrowinCalls(const MarrowinCalls& calls) : previous_(CallsInUse()) {
    CallsInUse() = calls;
}

ScopedMarrowinCalls::~ScopedMarrowinCalls() { CallsInUse() = previous_; }
