#include "views/player_telemetry_views.h"

#include "ui/skin/wnd_event.h"
#include "views/curves/io_curve.h"
#include "views/curves/sensor_curve.h"
#include "views/curves/speed_curve.h"
#include "views/curves/template_curve.h"
#include "views/wnd_channel_record.h"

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

namespace {

// The frame's time stamp from its two halves, low first.
uint64_t FrameTimestamp(int time1, int time2) {
    return uint64_t{static_cast<uint32_t>(time2)} << 32 | static_cast<uint32_t>(time1);
}

}  // namespace

void PlayerTelemetryViews::SpeedCurveSetSpeedUnit(int flag) {
    if (panel_) panel_->Speed().SetSpeedUnit(flag);
}

void PlayerTelemetryViews::SpeedCurveAddSample(int time1, int time2, int value) {
    if (panel_) panel_->Speed().AddSample(FrameTimestamp(time1, time2), value);
}

void PlayerTelemetryViews::IOAddSample(int time1, int time2, int bits, int unused) {
    if (panel_) panel_->Inputs().AddSample(FrameTimestamp(time1, time2), static_cast<unsigned>(bits), unused);
}

void PlayerTelemetryViews::TemplateAddSample(int time1, int time2, int value) {
    if (panel_) panel_->Template().AddSample(FrameTimestamp(time1, time2), static_cast<unsigned>(value));
}

void PlayerTelemetryViews::SensorAddSample(int time1, int time2, const ZIDERO_SENSOR_INFO& sensor) {
    if (panel_) panel_->Sensor().AddSample(FrameTimestamp(time1, time2), sensor);
}

void PlayerTelemetryViews::SpeedCurveSetFileTime(const ZIDERO_FILE_INFO& info) {
    if (panel_) panel_->Speed().SetFileTime(info);
}

void PlayerTelemetryViews::SpeedCurveUpdateTimeRange() {
    if (panel_) panel_->Speed().UpdateTimeRange();
}

void PlayerTelemetryViews::IOSetFileTime(const ZIDERO_FILE_INFO& info) {
    if (panel_) panel_->Inputs().SetFileTime(info);
}

void PlayerTelemetryViews::IOUpdateTimeRange() {
    if (panel_) panel_->Inputs().UpdateTimeRange();
}

void PlayerTelemetryViews::TemplateSetFileTime(const ZIDERO_FILE_INFO& info) {
    if (panel_) panel_->Template().SetFileTime(info);
}

void PlayerTelemetryViews::TemplateUpdateTimeRange() {
    if (panel_) panel_->Template().UpdateTimeRange();
}

void PlayerTelemetryViews::SensorSetFileTime(const ZIDERO_FILE_INFO& info) {
    if (panel_) panel_->Sensor().SetFileTime(info);
}

void PlayerTelemetryViews::SensorUpdateTimeRange() {
    if (panel_) panel_->Sensor().UpdateTimeRange();
}

void PlayerTelemetryViews::SensorSetDuration(uint32_t durationMs) {
    if (panel_) panel_->Sensor().SetFileLength(static_cast<int>(durationMs));
}

void PlayerTelemetryViews::SensorSetTimeRange(int fromSecond, int toSecond) {
    if (panel_) panel_->Sensor().SetTimeRange(fromSecond, toSecond);
}

void PlayerTelemetryViews::SetCenter(const QString& longitude, const QString& latitude) {
    map_.SetCenter(longitude, latitude);
}

int PlayerTelemetryViews::EnsureTrack(int /*id*/) { return map_.EnsureTrack() ? 1 : 0; }

void PlayerTelemetryViews::UpdateVehicle(int id, const QString& name, const QString& longitude,
                                         const QString& latitude, const QString& speedText, int sector,
                                         const ZIDERO_GPS_INFO& gps, const ZIDERO_EXTRA_INFO& extra,
                                         const SYSTEMTIME& time, const QString& secondName) {
    map_.UpdateVehicle(id, name, longitude, latitude, speedText, sector, gps, extra, time, &secondName);
}

void PlayerTelemetryViews::DeleteVehicle(int id) { map_.DeleteVehicle(id); }

void PlayerTelemetryViews::DeleteTrack(int /*id*/) { map_.DeleteTrack(); }

void PlayerTelemetryViews::SetChannelCount(int count) {
    if (CWndChannelRecord* lanes = CWndChannelRecord::GetInstance()) lanes->SetChannelCount(count);
}

void PlayerTelemetryViews::SetLanesFileList(const std::vector<RecordFileEntry>* list, CMutexLock* listLock) {
    if (CWndChannelRecord* lanes = CWndChannelRecord::GetInstance()) lanes->SetFileList(list, listLock);
}

void PlayerTelemetryViews::Refresh() {
    if (CWndChannelRecord* lanes = CWndChannelRecord::GetInstance()) lanes->Refresh();
}

void PlayerTelemetryViews::Reset() {
    if (CWndChannelRecord* lanes = CWndChannelRecord::GetInstance()) lanes->Reset();
}

void PlayerTelemetryViews::BuildSpans() {
    if (CWndChannelRecord* lanes = CWndChannelRecord::GetInstance()) lanes->BuildSpans();
}

void PlayerTelemetryViews::SetCalendars(CWndCalendar* recordDays, CWndCalendar* selection) {
    recordCalendar_ = recordDays;
    selectionCalendar_ = selection;
}

void PlayerTelemetryViews::SetRecordDays(const std::vector<ZIDERO_DAY_INFO>& days,
                                         const std::vector<RecordFileEntry>& files) {
    if (recordCalendar_) recordCalendar_->SetRecordDays(days, files);
}

SYSTEMTIME PlayerTelemetryViews::GetSelectedDate() {
    if (!selectionCalendar_) return TelemetryViews::GetSelectedDate();
    const CalendarDay day = selectionCalendar_->GetSelectedDate();
    SYSTEMTIME date{};
    date.wYear = WORD(day.year);
    date.wMonth = WORD(day.month);
    date.wDay = WORD(day.day);
    return date;
}
