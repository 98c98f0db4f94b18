// The wall's calls to the main window and its video page. The main window
// implements it; the wall never reaches the main window another way.
#pragma once

#include <vector>

#include <QColor>

#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "media_source/zidero.h"

class CAVPlayer;
class CWndEvent;

class VideoWallHost {
public:
    virtual ~VideoWallHost() = default;

    // After a successful open: reads the first position and centres the map.
    virtual void ShowFirstPosition(CAVPlayer& player) = 0;
    // After a seek: the fix found from `positionMs` on reaches the map, its
    // tip and the status panel at once, since a paused player plays no frame
    // that would bring it.
    virtual void ShowPositionAt(CAVPlayer& player, int positionMs) = 0;
    // After a successful open, once the slot plays: shows the video page and
    // hands the file time to the curves and the status panel.
    virtual void OnFileOpened(const ZIDERO_FILE_INFO& fileInfo, const ZIDERO_FILE_GROUP& entry) = 0;
    virtual void ClearMapVehicle() = 0;
    // Clears the map track and trims the curves after a seek or a jump.
    virtual void TrimTelemetryAfter(int secondOfDay) = 0;
    virtual void ToggleFullScreen() = 0;
    virtual std::vector<RecordFileEntry> AllFileEntries() const = 0;
    virtual void SelectPickerItem(int index) = 0;
    // The event panel, or null while there is none.
    virtual CWndEvent* StatusPanel() = 0;
    // The data callback given to the engine for each open, with the host as
    // its context; null for none.
    virtual AVPLAY_DATA_CALLBACK DataCallback() = 0;
    virtual QColor VideoBackground() const = 0;
};
