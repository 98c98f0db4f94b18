/*
 * Picks, at each call, between a live widget and the base class's default. CreateCurvePanel sets
 * the pointer that the curve getters and StatusPanel test, so a reference fetched earlier does not
 * switch over when the panel appears or goes; ask again instead.
 */
#include "views/player_telemetry_views.h"

#include "ui/skin/wnd_event.h"
#include "views/curves/io_curve.h"
#include "views/curves/sensor_curve.h"
#include "views/curves/speed_curve.h"
#include "views/curves/template_curve.h"
#include "views/wnd_channel_record.h"

QWidget* PlayerTelemetryViews::CreateCurvePanel(QWidget* parent) {
    // panel_ only watches the widget and does not own it. A second call redirects the getters
    // without deleting the earlier panel.
    panel_ = new CDlgCurve(parent);
    return panel_;
}

SpeedCurveSeam& PlayerTelemetryViews::SpeedCurve() {
    return panel_ ? panel_->Speed() : TelemetryViews::SpeedCurve();
}

InputCurveSeam& PlayerTelemetryViews::InputCurve() {
    return panel_ ? panel_->Inputs() : TelemetryViews::InputCurve();
}

SensorCurveSeam& PlayerTelemetryViews::SensorCurve() {
    return panel_ ? panel_->Sensor() : TelemetryViews::SensorCurve();
}

TemplateCurveSeam& PlayerTelemetryViews::TemplateCurve() {
    return panel_ ? panel_->Template() : TelemetryViews::TemplateCurve();
}

// There is no default here as there is for the curves, so callers must handle null.
CWndEvent* PlayerTelemetryViews::StatusPanel() { return panel_ ? &panel_->Status() : nullptr; }

ChannelLanesSeam& PlayerTelemetryViews::Lanes() {
    CWndChannelRecord* lanes = CWndChannelRecord::GetInstance();
    return lanes ? *lanes : TelemetryViews::Lanes();
}

void PlayerTelemetryViews::SetCalendars(CWndCalendar* recordDays, CWndCalendar* selection) {
    calendars_.SetCalendars(recordDays, selection);
}
