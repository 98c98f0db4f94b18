// What the map library keeps between calls: whether it is initialised, the
// kept settings, the live map views by handle and the map of each track.
// Handles and track ids count up and are never reused. GUI thread only.
#pragma once

#include <QPointer>
#include <QString>

#include <map>

#include "outside/marrowin/map_view.h"

namespace marrowin {

struct MapRegistry {
    bool initialized = false;
    QString skin;
    QString language;
    QString serverIp;
    QString serverPort;
    int loadPos = 0;
    int nextHandle = 1;
    int nextTrack = 1;
    std::map<int, QPointer<MapView>> maps;  // null once the parent deleted the view
    std::map<int, int> trackMaps;           // track id -> map handle

    static MapRegistry& Get();
    // The live view of `handle`; null for an unknown, freed or dead handle.
    MapView* Find(int handle) const;
    // The live view that holds `trackId`.
    MapView* FindTrackView(int trackId) const;
    // Deletes every view at once and forgets all handles and tracks.
    void Clear();
};

}  // namespace marrowin
