// The report of a paused slot: its pictures captured to temporary bitmaps
// and the request the report page is given.
#include "workspace/wall/dlg_video.h"

#include "foundation/helpers/temp_files.h"
#include "workspace/wall/report_lines.h"

std::wstring CDlgVideo::CaptureToTemp(int channel, bool* captured) {
    const std::wstring path = MakeTempFilePath(L"lumbra", L".bmp");
    *captured = player_.CaptureBMP(channel, QString::fromStdWString(path)) != 0;
    return path;
}

std::vector<std::wstring> CDlgVideo::CaptureReportPictures() {
    if (arrange_.GetLayoutCount() == 1) {
        bool captured = false;
        const std::wstring path = CaptureToTemp(GetSoundChannel(), &captured);
        if (captured) return {path};
    }
    // Every channel's path is listed, also of a capture that failed.
    std::vector<std::wstring> paths;
    for (int c = 0; c < EntryChannelCount(); ++c) {
        bool captured = false;
        paths.push_back(CaptureToTemp(c, &captured));
    }
    return paths;
}

void CDlgVideo::ShowReport() {
    if (!tools_.showReport || !player_.IsOpen()) return;
    if (!player_.IsPaused()) PlayPause();
    wall::ReportSource source;
    source.gps = gpsInfo_;
    source.status = extraInfo_;
    source.terminal = terminalInfo_;
    source.auxValue = auxValue_;
    source.longitudeText = longitudeText_.toStdWString();
    source.latitudeText = latitudeText_.toStdWString();
    source.speedTenths = speed_;
    source.speedUnit = speedUnit_;
    source.compassSector = compassSector_;
    if (const ZIDERO_FILE_GROUP* current = CurrentGroup()) source.slotStart = current->start;
    source.playTimeMs = player_.GetPlayTime();
    tools_.showReport(wall::MakeReportRequest(source, CaptureReportPictures()));
}
