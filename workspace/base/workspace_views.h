// The seams through which the main window, its open and thumbnail workers
// and the video page reach the views of later layers: the file panel's
// pages (each through its own seam: file_panel_seams.h) and the telemetry
// views (the curve panel, and each view through its own seam:
// telemetry_view_seams.h). The found slots reach them published
// (FoundSlots, FoundSlotList), never with the main window's lock. Every default acts as if the view did not exist, so the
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

#include "app/search/found_slot_list.h"
#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "workspace/base/file_panel_seams.h"
#include "workspace/base/telemetry_view_seams.h"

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

// Where the main window finds the file panel's pages, each through its seam
// (file_panel_seams.h). A page that does not exist, yet or any more, is
// handed out as its seam's default, which acts as if it were not there; this
// base hands out only defaults. FilePage() and Thumbnails() are also called
// on the thumbnail worker.
class FilePanelViews {
public:
    virtual ~FilePanelViews() = default;

    // The file page and the log page, created once as hidden children of
    // `parent`, which owns them. Defaults: an empty page.
    virtual QWidget* CreateFilePage(QWidget* parent, const FilePageLink& link);
    virtual QWidget* CreateLogPage(QWidget* parent);

    virtual FilePageSeam& FilePage();
    virtual CriteriaSeam& Criteria();
    virtual FileListSeam& FileList();
    virtual ThumbnailSeam& Thumbnails();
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
