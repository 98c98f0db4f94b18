// The program's telemetry views: the main window's calls reach the video
// page's map, its curve panel and the channel page's lanes here. Calls on
// the panel or the lanes made before they exist or after they are gone do
// nothing. GUI thread only, apart from BuildSpans (the thumbnail worker).
#pragma once

#include <QPointer>

#include "app/search/record_file_entry.h"
#include "views/curves/curve_panel.h"
#include "views/video_page_map.h"
#include "views/wnd_calendar.h"
#include "workspace/window/workspace_views.h"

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
    // A played frame's samples; time1 and time2 are the low and high halves
    // of its time stamp.
    void SpeedCurveSetSpeedUnit(int flag) override;
    void SpeedCurveAddSample(int time1, int time2, int value) override;
    void IOAddSample(int time1, int time2, int bits, int unused) override;
    void TemplateAddSample(int time1, int time2, int value) override;
    void SensorAddSample(int time1, int time2, const ZIDERO_SENSOR_INFO& sensor) override;
    // The opened file's place in the day, for each curve.
    void SpeedCurveSetFileTime(const ZIDERO_FILE_INFO& info) override;
    void SpeedCurveUpdateTimeRange() override;
    void IOSetFileTime(const ZIDERO_FILE_INFO& info) override;
    void IOUpdateTimeRange() override;
    void TemplateSetFileTime(const ZIDERO_FILE_INFO& info) override;
    void TemplateUpdateTimeRange() override;
    void SensorSetFileTime(const ZIDERO_FILE_INFO& info) override;
    void SensorUpdateTimeRange() override;
    void SensorSetDuration(uint32_t durationMs) override;
    void SensorSetTimeRange(int fromSecond, int toSecond) override;

    // The map's vehicle and track (one track: `id` is the played recording's).
    void SetCenter(const QString& longitude, const QString& latitude) override;
    int EnsureTrack(int id) override;
    void UpdateVehicle(int id, const QString& name, const QString& longitude, const QString& latitude,
                       const QString& speedText, int sector, const ZIDERO_GPS_INFO& gps,
                       const ZIDERO_EXTRA_INFO& extra, const SYSTEMTIME& time, const QString& secondName) override;
    void DeleteVehicle(int id) override;
    void DeleteTrack(int id) override;

    // A seek or a jump clears the map's track, and the four telemetry windows
    // drop their samples after the second.
    void TrimTelemetryAfter(int secondOfDay) override;

    // The channel lanes, reached through their one window.
    void SetChannelCount(int count) override;
    void SetLanesFileList(const std::vector<RecordFileEntry>* list, CMutexLock* listLock) override;
    void Refresh() override;
    void Reset() override;
    void BuildSpans() override;

    // The calendars of the file page: the criteria page's takes the record
    // days, the panel's gives the selected date. Until they are handed over
    // (or once they are gone) the calls keep the defaults.
    void SetCalendars(CWndCalendar* recordDays, CWndCalendar* selection);
    void SetRecordDays(const std::vector<ZIDERO_DAY_INFO>& days, const std::vector<RecordFileEntry>& files) override;
    SYSTEMTIME GetSelectedDate() override;

    VideoPageMap& Map() { return map_; }
    // The panel, null before it is made and once it is gone.
    CDlgCurve* CurvePanel() const { return panel_; }

private:
    VideoPageMap map_;
    QPointer<CDlgCurve> panel_;
    QPointer<CWndCalendar> recordCalendar_;
    QPointer<CWndCalendar> selectionCalendar_;
};
