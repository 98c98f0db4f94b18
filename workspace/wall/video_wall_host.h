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
    // The play position moved (a tick of play forward or backward, a step,
    // a seek, a jump, an end): every text beside the picture follows it.
    // `jumped`: the position was set rather than run on to. While the player
    // runs on forward the frames' records bring the fixes; after a jump, and
    // paused or backward, the fix found from `positionMs` on is shown at
    // once, and records of the old place still on their way are not shown
    // over it.
    virtual void ShowPlayPosition(CAVPlayer& player, int positionMs, bool jumped) = 0;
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
