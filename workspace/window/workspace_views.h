// The seams through which the main window, its open and thumbnail workers
// and the video page reach the views of later layers: the file panel (pages,
// criteria, file list, thumbnails) and the telemetry views (curve panel,
// curves, status panel, calendar, channel lanes, map). Every default acts as
// if the view did not exist, so the program runs on the bases until a view
// layer derives; tests derive to record. Calls run on the GUI thread unless a
// comment names the thumbnail worker.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/alarm_type_code.h"
#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "platform/gui/device_notices.h"
#include "media_source/zidero.h"
#include "workspace/open/event_rows.h"
#include "workspace/open/found_slot_row.h"

class CMutexLock;
class CThreadBase;
class CWndEvent;
class QWidget;

// What the file page's views reach of the main window and the wall: posts
// and sends to the main window, the lock of the lists it hands them, the
// engine's open parameter of the latest open (read under that lock), the
// wall's posts, the busy window's state and where the top bar's page tabs
// are.
struct FilePageLink {
    MessageTarget mainWindow;
    MessageReceiver* mainReceiver = nullptr;
    CMutexLock* listLock = nullptr;
    std::function<PlayOpenParam()> openParam;
    MessageTarget wall;
    // Whether the main window's busy window is shown.
    std::function<bool()> isLoadingVisible;
    // The global rectangles of the top bar's file tab (1113) and video tab
    // (1114); empty ones while the bar does not exist.
    std::function<std::pair<QRect, QRect>()> pageTabs;
};

class FilePanelViews {
public:
    virtual ~FilePanelViews() = default;

    // The file page and the log page, created once as hidden children of
    // `parent`, which owns them. Defaults: an empty page.
    virtual QWidget* CreateFilePage(QWidget* parent, const FilePageLink& link);
    virtual QWidget* CreateLogPage(QWidget* parent);

    // The folder chosen on the criteria page.
    virtual QString GetFolderPath() { return {}; }
    // Enables or disables the alarm-type boxes and the search buttons.
    virtual void EnableSearch(bool /*on*/) {}

    // The criteria's time range; false when none is given.
    virtual bool GetTimeRange(SYSTEMTIME& /*start*/, SYSTEMTIME& /*end*/) { return false; }
    // The ticked type codes; {kAllAlarmTypes} for every type.
    virtual std::vector<AlarmTypeCode> GetCheckedAlarmTypes() { return {kAllAlarmTypes}; }
    virtual void SetAlarmTypeList(const EventRowMap& /*rows*/) {}

    // The file list, filled from the entries' rows (one per entry, in order).
    virtual void SetFileList(const std::vector<RecordFileEntry>& /*list*/,
                             const std::vector<FoundSlotRow>& /*rows*/) {}
    virtual void ClearList() {}
    virtual void OnFileOpened(int /*index*/) {}

    // The thumbnail page: its list (null for none), its cells and page
    // buttons, and the wait for its own worker.
    virtual void SetPreviewFileList(const std::vector<RecordFileEntry>* /*list*/) {}
    virtual void ResetCells() {}
    virtual void EnablePageButtons(bool /*on*/) {}
    virtual void WaitForWorker() {}
    // Thumbnail worker: grabs the thumbnails of the page's list, returning
    // early once the worker's stop event is set.
    virtual void GrabPreviewsWorker(CThreadBase& /*worker*/) {}
    // Where WM_PLAYER_CHANNELS_READY goes once the lanes are built: the
    // file page, which passes it on to the channel page. Default: nowhere
    // (the post fails and frees).
    virtual MessageTarget ChannelsTarget() { return {}; }
    // Where the main window posts WM_PLAYER_RECORD_CONFIG on: the file page.
    // Default: nowhere (the post fails and frees).
    virtual MessageTarget FilePageTarget() { return {}; }
    // A removable volume came or went (WM_DEVICECHANGE): the criteria page's
    // question. Default: nothing.
    virtual void OnDeviceChange(WPARAM /*event*/, const DeviceNotice& /*notice*/) {}
    // The find-file dialog, run modally over the day from `start` to `end`
    // with the input filters' names and ticks (`count` of each).
    virtual void RunFindFileDialog(const SYSTEMTIME& /*start*/, const SYSTEMTIME& /*end*/,
                                   const QString* /*ioNames*/, int* /*ioChecks*/, int /*count*/) {}
};

class TelemetryViews {
public:
    // What the map view calls when the user acts on its page.
    using MarkerCallback = std::function<void(int code, const QString& text)>;

    virtual ~TelemetryViews() = default;

    // The curve panel of the video page, owned by `parent`. Default: an empty
    // panel.
    virtual QWidget* CreateCurvePanel(QWidget* parent);
    // The five curve windows and the status panel.
    virtual void SpeedCurveClearData() {}
    virtual void IOClearData() {}
    virtual void SensorClearData() {}
    virtual void TemplateClearData() {}
    virtual void SetEvents(const std::vector<ZIDERO_EVENT_INFO>& /*events*/) {}
    virtual void SetIONames(const ZIDERO_IO_NAME& /*names*/) {}
    // The status panel inside the curve panel; null while there is none.
    virtual CWndEvent* StatusPanel() { return nullptr; }
    // After a seek or a jump: the map track cleared, and the curves drop
    // their points after `secondOfDay`.
    virtual void TrimTelemetryAfter(int /*secondOfDay*/) {}

    // A played frame's telemetry, at the pace the main window hands it on.
    // time1 and time2 are the frame's time stamp halves (EngineTimePair).
    virtual void SpeedCurveSetSpeedUnit(int /*flag*/) {}
    virtual void SpeedCurveAddSample(int /*time1*/, int /*time2*/, int /*value*/) {}
    virtual void IOAddSample(int /*time1*/, int /*time2*/, int /*bits*/, int /*unused*/) {}
    virtual void TemplateAddSample(int /*time1*/, int /*time2*/, int /*value*/) {}
    virtual void SensorAddSample(int /*time1*/, int /*time2*/, const ZIDERO_SENSOR_INFO& /*sensor*/) {}
    // The opened file's start and length, handed to each curve; the sensor
    // curve also takes the length alone and its span in seconds of the day.
    virtual void SpeedCurveSetFileTime(const ZIDERO_FILE_INFO& /*info*/) {}
    virtual void SpeedCurveUpdateTimeRange() {}
    virtual void IOSetFileTime(const ZIDERO_FILE_INFO& /*info*/) {}
    virtual void IOUpdateTimeRange() {}
    virtual void TemplateSetFileTime(const ZIDERO_FILE_INFO& /*info*/) {}
    virtual void TemplateUpdateTimeRange() {}
    virtual void SensorSetFileTime(const ZIDERO_FILE_INFO& /*info*/) {}
    virtual void SensorUpdateTimeRange() {}
    virtual void SensorSetDuration(uint32_t /*durationMs*/) {}
    virtual void SensorSetTimeRange(int /*fromSecond*/, int /*toSecond*/) {}

    // The map's vehicle and track; `id` 0 is the played recording's.
    virtual void SetCenter(const QString& /*longitude*/, const QString& /*latitude*/) {}
    // Creates the track when none exists; 1 when one exists.
    virtual int EnsureTrack(int /*id*/) { return 0; }
    virtual void UpdateVehicle(int /*id*/, const QString& /*name*/, const QString& /*longitude*/,
                               const QString& /*latitude*/, const QString& /*speedText*/, int /*sector*/,
                               const ZIDERO_GPS_INFO& /*gps*/, const ZIDERO_EXTRA_INFO& /*extra*/,
                               const SYSTEMTIME& /*time*/, const QString& /*secondName*/) {}
    virtual void DeleteVehicle(int /*id*/) {}
    virtual void DeleteTrack(int /*id*/) {}

    // The calendar.
    virtual void SetRecordDays(const std::vector<ZIDERO_DAY_INFO>& /*days*/,
                               const std::vector<RecordFileEntry>& /*files*/) {}
    // The selected day (year, month, day); today when none is selected.
    virtual SYSTEMTIME GetSelectedDate();

    // The channel lanes.
    virtual void SetChannelCount(int /*count*/) {}
    // The list and the main window's lock that guards it (null for none).
    virtual void SetLanesFileList(const std::vector<RecordFileEntry>* /*list*/, CMutexLock* /*listLock*/) {}
    virtual void Refresh() {}
    virtual void Reset() {}
    // Thumbnail worker: one span per file of the list's day.
    virtual void BuildSpans() {}

    // The map view hosted in `host`; 1 when it was created.
    virtual int InitMap(int /*type*/, QWidget* /*host*/, const QString& /*longitude*/,
                        const QString& /*latitude*/) {
        return 0;
    }
    virtual void SetMarkerCallback(MarkerCallback /*callback*/) {}
    // True once the map page has loaded.
    virtual bool IsLoading() { return false; }
    virtual void ShowToolbar() {}
    // The host window moved or was resized.
    virtual void MoveWnd() {}
    virtual void FreeMap() {}
};
