// The program's telemetry views: the curve panel of the video page and the
// calls the main window makes on its panes. Calls made before the panel
// exists or after it is gone do nothing. User-interface thread only.
#pragma once

#include <QPointer>

#include "views/curves/curve_panel.h"
#include "workspace/workspace_views.h"

class PlayerTelemetryViews : public TelemetryViews {
public:
    QWidget* CreateCurvePanel(QWidget* parent) override;
    void SpeedCurveClearData() override;
    void IOClearData() override;
    void SensorClearData() override;
    void TemplateClearData() override;
    void SetEvents(const std::vector<ZIDERO_EVENT_INFO>& events) override;
    void SetIONames(const ZIDERO_IO_NAME& names) override;
    // The status pane of the curve panel.
    CWndEvent* StatusPanel() override;
    // The four telemetry windows drop their samples after the second.
    void TrimTelemetryAfter(int secondOfDay) override;

    // The panel, null before it is made and once it is gone.
    CDlgCurve* CurvePanel() const { return panel_; }

private:
    QPointer<CDlgCurve> panel_;
};
