// The program's telemetry views: the main window finds the video page's map,
// the curves and status panel of its curve panel, the file page's calendars
// and the channel page's lanes here, each through its seam. A curve or the
// lanes asked for before they exist or after they are gone is handed out as
// the seam's default. GUI thread only, apart from Lanes (the thumbnail
// worker).
#pragma once

#include <QPointer>

#include "views/curves/curve_panel.h"
#include "views/file_page_calendars.h"
#include "views/video_page_map.h"
#include "views/wnd_calendar.h"
#include "workspace/base/workspace_views.h"

class PlayerTelemetryViews : public TelemetryViews {
public:
    QWidget* CreateCurvePanel(QWidget* parent) override;

    VideoPageMap& Map() override { return map_; }
    SpeedCurveSeam& SpeedCurve() override;
    InputCurveSeam& InputCurve() override;
    SensorCurveSeam& SensorCurve() override;
    TemplateCurveSeam& TemplateCurve() override;
    // The status pane of the curve panel.
    CWndEvent* StatusPanel() override;
    FilePageCalendars& Calendar() override { return calendars_; }
    ChannelLanesSeam& Lanes() override;

    // The calendars of the file page (FilePageCalendars::SetCalendars).
    void SetCalendars(CWndCalendar* recordDays, CWndCalendar* selection);

    // The panel, null before it is made and once it is gone.
    CDlgCurve* CurvePanel() const { return panel_; }

private:
    VideoPageMap map_;
    QPointer<CDlgCurve> panel_;
    FilePageCalendars calendars_;
};
