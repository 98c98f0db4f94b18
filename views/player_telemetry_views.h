// The program's telemetry views: the main window's calls reach the video
// page's map and its curve panel here. Calls on the panel made before it
// exists or after it is gone do nothing. GUI thread only.
#pragma once

#include <QPointer>

#include "views/curves/curve_panel.h"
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

    // The curve panel.
    QWidget* CreateCurvePanel(QWidget* parent) override;
    void SpeedCurveClearData() override;
    void IOClearData() override;
    void SensorClearData() override;
    void TemplateClearData() override;
    void SetEvents(const std::vector<ZIDERO_EVENT_INFO>& events) override;
    void SetIONames(const ZIDERO_IO_NAME& names) override;
    // The status pane of the curve panel.
    CWndEvent* StatusPanel() override;

    // A seek or a jump clears the map's track, and the four telemetry windows
    // drop their samples after the second.
    void TrimTelemetryAfter(int secondOfDay) override;

    VideoPageMap& Map() { return map_; }
    // The panel, null before it is made and once it is gone.
    CDlgCurve* CurvePanel() const { return panel_; }

private:
    VideoPageMap map_;
    QPointer<CDlgCurve> panel_;
};
