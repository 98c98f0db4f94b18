/*
 * Carries a report request from the wall's tools to a dialog. ConnectReportPage installs a
 * callback; each call of it builds a page on the stack, fills it from the request and stays in
 * exec until the page closes.
 */
#include "tools/report/run_report_page.h"

#include "texts/telemetry_texts.h"
#include "tools/report/dlg_get_picture.h"

void FillReportPage(CDlgGetPicture& page, const ReportRequest& request) {
    page.m_gps = request.gps;
    page.m_status = request.status;
    page.m_terminal = request.terminal;
    page.m_frameTime = request.pictureTime;
    page.m_strDriver = QString::fromStdWString(request.driverText);
    page.m_strLongitude = QString::fromStdWString(request.longitudeText);
    page.m_strLatitude = QString::fromStdWString(request.latitudeText);
    page.m_strSpeed = FormatSpeedText(request.speedTenths, request.speedUnit);
    page.m_nCompass = request.compassSector;
    for (size_t i = 0; i < request.lines.size(); ++i) page.m_noteLines[i] = QString::fromStdWString(request.lines[i]);
    std::vector<QString> pictures;
    for (const std::wstring& path : request.picturePaths) pictures.push_back(QString::fromStdWString(path));
    page.AddPictures(pictures);
}

void RunReportPage(const ReportRequest& request, QWidget* parent) {
    CDlgGetPicture page(parent);
    FillReportPage(page, request);
    // Must be set before exec, which would otherwise make the page modal for the whole
    // application.
    page.setWindowModality(Qt::WindowModal);
    page.exec();
}

void ConnectReportPage(VideoWallTools& tools, QWidget* parent) {
    // The callback keeps the bare `parent` pointer, so the parent must live as long as the
    // callback can be called.
    tools.showReport = [parent](const ReportRequest& request) { RunReportPage(request, parent); };
}
