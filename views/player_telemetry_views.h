// The program's telemetry views: the main window's calls reach the video
// page's map here. The curve, lane and calendar views add their overrides to
// this class. GUI thread.
#pragma once

#include "views/video_page_map.h"
#include "workspace/workspace_views.h"

class PlayerTelemetryViews : public TelemetryViews {
public:
    // The map.
    int InitMap(int type, QWidget* host, const QString& longitude, const QString& latitude) override;
    void SetMarkerCallback(MarkerCallback callback) override;
    bool IsLoading() override;
    void ShowToolbar() override;
    void MoveWnd() override;
    void FreeMap() override;
    // A seek or a jump clears the map's track.
    void TrimTelemetryAfter(int secondOfDay) override;

    VideoPageMap& Map() { return map_; }

private:
    VideoPageMap map_;
};
