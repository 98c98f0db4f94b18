/*
 * Passes clear, trim, event and name calls on to the panes of one curve panel. CreateCurvePanel
 * has to run first. The QPointer turns null when the panel is deleted, which is why the calls test
 * it before use.
 */
#include "views/curves/player_telemetry_views.h"

#include "ui/wnd_event.h"
#include "views/curves/io_curve.h"
#include "views/curves/sensor_curve.h"
#include "views/curves/speed_curve.h"
#include "views/curves/template_curve.h"

QWidget* PlayerTelemetryViews::CreateCurvePanel(QWidget* parent) {
    // The QPointer does not own the panel. A second call makes another panel, which then receives
    // the calls, and leaves the earlier one undeleted.
    panel_ = new CDlgCurve(parent);
    return panel_;
}

void PlayerTelemetryViews::SpeedCurveClearData() {
    if (panel_) panel_->Speed().ClearData();
}

void PlayerTelemetryViews::IOClearData() {
    if (panel_) panel_->Inputs().ClearData();
}

void PlayerTelemetryViews::SensorClearData() {
    if (panel_) panel_->Sensor().ClearData();
}

void PlayerTelemetryViews::TemplateClearData() {
    if (panel_) panel_->Template().ClearData();
}

void PlayerTelemetryViews::SetEvents(const std::vector<ZIDERO_EVENT_INFO>& events) {
    if (panel_) panel_->Template().SetEvents(events);
}

void PlayerTelemetryViews::SetIONames(const ZIDERO_IO_NAME& names) {
    if (panel_) panel_->Inputs().SetIONames(names);
}

CWndEvent* PlayerTelemetryViews::StatusPanel() { return panel_ ? &panel_->Status() : nullptr; }

void PlayerTelemetryViews::TrimTelemetryAfter(int secondOfDay) {
    if (!panel_) return;
    panel_->Speed().TrimAfter(secondOfDay);
    panel_->Inputs().TrimAfter(secondOfDay);
    panel_->Sensor().TrimAfter(secondOfDay);
    panel_->Template().TrimAfter(secondOfDay);
}
