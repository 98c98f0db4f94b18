/*
 * Gives the base views plain empty widgets, which Qt deletes with their parent, and today as the
 * selected day.
 */
#include "workspace/window/workspace_views.h"

#include <QWidget>

#include "platform/core/clock.h"

QWidget* FilePanelViews::CreateFilePage(QWidget* parent, const FilePageLink& /*link*/) {
    return new QWidget(parent);
}

QWidget* FilePanelViews::CreateLogPage(QWidget* parent) {
    return new QWidget(parent);
}

QWidget* TelemetryViews::CreateCurvePanel(QWidget* parent) {
    return new QWidget(parent);
}

SYSTEMTIME TelemetryViews::GetSelectedDate() {
    SYSTEMTIME today{};
    GetLocalTime(&today);
    // The weekday and time fields stay 0, so only the date may be read.
    return {today.wYear, today.wMonth, 0, today.wDay, 0, 0, 0, 0};
}
