#include "views/player_telemetry_views.h"

#include "ui/wnd_event.h"
#include "views/curves/io_curve.h"
#include "views/curves/sensor_curve.h"
#include "views/curves/speed_curve.h"
#include "views/curves/template_curve.h"

int PlayerTelemetryViews::InitMap(int type, QWidget* host, const QString& longitude, const QString& latitude) {
    return map_.InitMap(type, host, longitude, latitude);
}

void PlayerTelemetryViews::SetMarkerCallback(MarkerCallback callback) { map_.SetMarkerCallback(std::move(callback)); }

bool PlayerTelemetryViews::IsLoading() { return map_.IsLoadComplete(); }

void PlayerTelemetryViews::ShowToolbar() { map_.ShowToolbar(); }

void PlayerTelemetryViews::MoveWnd() { map_.MoveWnd(); }

void PlayerTelemetryViews::FreeMap() { map_.FreeMap(); }

QWidget* PlayerTelemetryViews::CreateCurvePanel(QWidget* parent) {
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
    map_.ClearTrack();
    if (!panel_) return;
    panel_->Speed().TrimAfter(secondOfDay);
    panel_->Inputs().TrimAfter(secondOfDay);
    panel_->Sensor().TrimAfter(secondOfDay);
    panel_->Template().TrimAfter(secondOfDay);
}
