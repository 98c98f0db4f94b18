/*
 * Supplies the fallbacks a view layer overrides. The Create functions return a bare widget owned
 * by its parent, and the accessors return a reference to a default seam object. Callers can thus
 * use either result without asking whether a real view exists.
 */
#include "workspace/base/workspace_views.h"

#include <QWidget>

QWidget* FilePanelViews::CreateFilePage(QWidget* parent, const FilePageLink& /*link*/) {
    return new QWidget(parent);
}

QWidget* FilePanelViews::CreateLogPage(QWidget* parent) {
    return new QWidget(parent);
}

FilePageSeam& FilePanelViews::FilePage() {
    // Built at the first call, which C++ guards when the GUI thread and the thumbnail worker
    // arrive together, and shared by every FilePanelViews that keeps this default.
    static FilePageSeam none;
    return none;
}

CriteriaSeam& FilePanelViews::Criteria() {
    static CriteriaSeam none;
    return none;
}

FileListSeam& FilePanelViews::FileList() {
    static FileListSeam none;
    return none;
}

ThumbnailSeam& FilePanelViews::Thumbnails() {
    static ThumbnailSeam none;
    return none;
}

QWidget* TelemetryViews::CreateCurvePanel(QWidget* parent) {
    return new QWidget(parent);
}

MapSeam& TelemetryViews::Map() {
    static MapSeam none;
    return none;
}

SpeedCurveSeam& TelemetryViews::SpeedCurve() {
    static SpeedCurveSeam none;
    return none;
}

InputCurveSeam& TelemetryViews::InputCurve() {
    static InputCurveSeam none;
    return none;
}

SensorCurveSeam& TelemetryViews::SensorCurve() {
    static SensorCurveSeam none;
    return none;
}

TemplateCurveSeam& TelemetryViews::TemplateCurve() {
    static TemplateCurveSeam none;
    return none;
}

CalendarSeam& TelemetryViews::Calendar() {
    static CalendarSeam none;
    return none;
}

ChannelLanesSeam& TelemetryViews::Lanes() {
    static ChannelLanesSeam none;
    return none;
}
