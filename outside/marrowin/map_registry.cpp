/*
 * Resolves handles and track ids to live views, a track by way of its map's handle.
 */
#include "outside/marrowin/map_registry.h"

namespace marrowin {

MapRegistry& MapRegistry::Get() {
    static MapRegistry registry;
    return registry;
}

MapView* MapRegistry::Find(int handle) const {
    const auto found = maps.find(handle);
    return found == maps.end() ? nullptr : found->second.data();
}

MapView* MapRegistry::FindTrackView(int trackId) const {
    const auto found = trackMaps.find(trackId);
    return found == trackMaps.end() ? nullptr : Find(found->second);
}

void MapRegistry::Clear() {
    // A view its parent already deleted has left a null pointer here, and deleting null does
    // nothing.
    for (auto& [handle, view] : maps) delete view.data();
    maps.clear();
    trackMaps.clear();
}

}  // namespace marrowin
