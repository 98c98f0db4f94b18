// The seams through which the main window, its open and thumbnail workers
// and the video page reach the views of later layers: the file panel (pages,
// criteria, file list, thumbnails) and the telemetry views (the curve panel,
// and each view through its own seam: telemetry_view_seams.h). The found
// slots reach them as published lists (FoundSlotList), never with the main
// window's lock. Every default acts as if the view did not exist, so the
// program runs on the bases until a view layer derives; tests derive to
// record. Calls run on the GUI thread unless a comment names the thumbnail
// worker.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/alarm_type_code.h"
#include "app/search/found_slot_list.h"
#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "platform/gui/device_notices.h"
#include "media_source/zidero.h"
#include "workspace/base/event_rows.h"
#include "workspace/base/found_slot_row.h"
#include "workspace/base/telemetry_view_seams.h"

class CThreadBase;
class CWndEvent;
class QWidget;

// What the file page's views reach of the main window and the wall: posts
// and sends to the main window, the engine's open parameter of the latest
// open, the wall's posts, the busy window's state and where the top bar's
// page tabs are.
struct FilePageLink {
    MessageTarget mainWindow;
    MessageReceiver* mainReceiver = nullptr;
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
    virtual void SetFileList(FoundSlotList /*list*/, const std::vector<FoundSlotRow>& /*rows*/) {}
    virtual void ClearList() {}
    virtual void OnFileOpened(int /*index*/) {}

    // The thumbnail page: its list (null for none), its cells and page
    // buttons, and the wait for its own worker.
    virtual void SetPreviewFileList(FoundSlotList /*list*/) {}
    virtual void ResetCells() {}
    virtual void EnablePageButtons(bool /*on*/) {}
    virtual void WaitForWorker() {}
    // Thumbnail worker: grabs the thumbnails of the page's list, returning
    // early once the worker's stop event is set. Gives each entry's picture
    // path after the walk, in list order; empty when nothing was walked.
    virtual std::vector<std::string> GrabPreviewsWorker(CThreadBase& /*worker*/) { return {}; }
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

// Where the main window finds its telemetry views, each through its seam
// (telemetry_view_seams.h). A view that does not exist, yet or any more, is
// handed out as its seam's default, which acts as if it were not there; this
// base hands out only defaults. Lanes() is also called on the thumbnail
// worker.
class TelemetryViews {
public:
    virtual ~TelemetryViews() = default;

    // The curve panel of the video page, owned by `parent`, which holds the
    // curves and the status panel. Default: an empty panel.
    virtual QWidget* CreateCurvePanel(QWidget* parent);

    virtual MapSeam& Map();
    virtual SpeedCurveSeam& SpeedCurve();
    virtual InputCurveSeam& InputCurve();
    virtual SensorCurveSeam& SensorCurve();
    virtual TemplateCurveSeam& TemplateCurve();
    // The status panel inside the curve panel; null while there is none.
    virtual CWndEvent* StatusPanel() { return nullptr; }
    virtual CalendarSeam& Calendar();
    virtual ChannelLanesSeam& Lanes();
};
