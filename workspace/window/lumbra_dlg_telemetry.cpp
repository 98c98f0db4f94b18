// The main window's telemetry hub: the engine data callback, which only
// posts, and on the GUI thread the GPS, status and sensor records reaching
// the wall's texts and lamps, the status panel, the curves and the map; the
// wall's calls after an open, as the play position moves and when playing
// stops.
#include "workspace/window/lumbra_dlg.h"

#include "app/setting.h"
#include "foundation/helpers/time_helpers.h"
#include "platform/core/clock.h"
#include "texts/gps_position_texts.h"
#include "texts/telemetry_texts.h"
#include "ui/skin/wnd_event.h"
#include "workspace/engine/av_player.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/window/dlg_top.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/engine_data.h"
#include "workspace/base/player_messages.h"
#include "workspace/wall/terminal_texts.h"
#include "workspace/base/workspace_views.h"

namespace {

// A start of 13:05:10 gives 13 * 3600 + 5 * 60 + 10 = 47110. The curves use this as their time
// axis.
int StartSecondOfDay(const ZIDERO_FILE_INFO& info) {
    return info.start.wHour * 3600 + info.start.wMinute * 60 + info.start.wSecond;
}

}  // namespace

void CLumbraDlg::EngineDataCallBack(int, const ZIDERO_EXT_INFO* info, int size, int time1, int time2,
                                    void* context) {
    // The wall registers the host as the context; only the target copy,
    // fixed at construction, is read here.
    const auto* self = static_cast<const CLumbraDlg*>(static_cast<VideoWallHost*>(context));
    // The context was stored as a VideoWallHost pointer, so it must be cast back to that type
    // first and then down to the dialog. A direct cast from void* would skip the address
    // adjustment that multiple inheritance can need.
    if (self == nullptr) return;
    // Nothing of the window is touched here beyond the target; the records reach the views later
    // through the handlers below. A negative size is passed as 0 instead of wrapping to a huge
    // size_t.
    PostEngineData(self->engineDataTarget_, reinterpret_cast<const uint8_t*>(info), size > 0 ? size_t(size) : 0,
                   EngineTimePair{time1, time2}, GetTickCount());
}

void CLumbraDlg::RegisterTelemetryMessages() {
    OnMessage(WM_PLAYER_GPS, [this](AppMessage& m) {
        // A message without its record is ignored, as in the two handlers below, and still
        // answered with 0.
        if (const GpsRecord* record = m.Payload<GpsRecord>()) OnGps(record->gps);
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_STATUS, [this](AppMessage& m) {
        if (const StatusRecord* record = m.Payload<StatusRecord>()) OnStatus(record->extra, record->pair);
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_SENSOR, [this](AppMessage& m) {
        if (const SensorRecord* record = m.Payload<SensorRecord>())
            telemetry_.SensorCurve().AddSample(record->pair.Stamp(), record->sensor);
        return LRESULT(0);
    });
}

void CLumbraDlg::OnGps(const ZIDERO_GPS_INFO& gps) {
    // Paced from the last handled fix; faster ones are dropped unseen.
    if (!TickElapsed(&lastGpsTick_, DWORD(CSetting::GetInstance()->GetCarTimeout()))) return;
    lastGpsTick_ = GetTickCount();
    telemetry_.SpeedCurve().SetSpeedUnit(int(gps.speedUnit));
    // The play position is read when the fix is handled, not when the engine delivered it.
    HandleGps(gps, Wall().GetPlayTime());
    Wall().SetAuxValue(gps.auxValue);
    Wall().SetGpsInfo(gps);
    if (CWndEvent* panel = StatusPanel()) {
        panel->SetNumberValue(gps.auxValue);
        panel->SetSpeedUnitMph(int32_t(gps.speedUnit));
    }
}

// A fix that FormatGpsPosition refuses changes neither the map, the panel nor the saved map
// centre.
void CLumbraDlg::HandleGps(const ZIDERO_GPS_INFO& gps, int positionMs) {
    QString longitude, latitude;
    if (!FormatGpsPosition(gps, longitude, latitude)) return;
    HandleGpsFix(longitude, latitude, gps, positionMs);
    CSetting::GetInstance()->SetMapCenter(longitude, latitude);
}

void CLumbraDlg::HandleGpsFix(const QString& longitude, const QString& latitude, const ZIDERO_GPS_INFO& gps,
                              int positionMs) {
    // The speed shown with a fix comes from the last status record, which OnStatus stored, and not
    // from the fix itself.
    const QString speedText = FormatSpeedText(lastSpeed_, lastSpeedUnit_);
    // The track is made at the first fix after tracking is switched on. If EnsureTrack fails, the
    // flag stays 0 and the next fix tries again.
    if (CSetting::GetInstance()->GetTrackGps() && !trackCreated_)
        trackCreated_ = telemetry_.Map().EnsureTrack() ? 1 : 0;
    // Whole degrees, with the fraction cut off: 27050 gives 270.
    const int heading = gps.heading / 100;
    const int sector = HeadingToCompassIndex(heading);
    Wall().SetCompassSector(sector);
    CWndEvent* panel = StatusPanel();
    if (panel) {
        panel->SetNameTexts(longitude, latitude, QString::number(heading));
        panel->SetExtraValue(sector);
        panel->SetSpeed(lastSpeed_);
        panel->SetSpeedUnitMph(lastSpeedUnit_);
    }
    Wall().GetTerminalInfo(&terminalInfo_);
    const auto [name, secondName] = wall::TerminalPanelTexts(terminalInfo_);
    const SYSTEMTIME time = PlayedTime(positionMs);
    if (panel) {
        panel->SetInfoTexts(QString::fromStdWString(name), QString::fromStdWString(secondName));
        panel->SetDateTime(time);
    }
    telemetry_.Map().UpdateVehicle(0, QString::fromStdWString(name), longitude, latitude, speedText, sector, gps,
                                   lastStatus_, time, QString::fromStdWString(secondName));
    Wall().SetGpsText(longitude, latitude, heading);
    // Bit 0 is a one-time request. CentreMap clears it, so later fixes move the vehicle but leave
    // the map where the user put it.
    if (mapFlags_ & 1) CentreMap(longitude, latitude);
}

void CLumbraDlg::CentreMap(const QString& longitude, const QString& latitude) {
    // Only bit 0 is cleared; a value of 3 becomes 2.
    mapFlags_ &= ~1;
    telemetry_.Map().SetCenter(longitude, latitude);
    CSetting::GetInstance()->SetMapCenter(longitude, latitude);
}

SYSTEMTIME CLumbraDlg::PlayedTime(int positionMs) const {
    ZIDERO_FILE_INFO info{};
    Wall().GetFileInfo(&info);
    SYSTEMTIME time{};
    // Whole seconds are added to the file's start: at 90500 ms the time shown is 90 seconds after
    // it.
    SystemTimeAddSecondsFt(&time, info.start, positionMs / 1000);
    return time;
}

// Besides showing the record, this keeps its status, speed and unit for HandleGpsFix, which passes
// them to the map with the next fix.
void CLumbraDlg::OnStatus(const ZIDERO_EXTRA_INFO& extra, EngineTimePair pair) {
    lastStatus_ = extra;
    Wall().SetLamps(lastStatus_);
    CWndEvent* panel = StatusPanel();
    if (panel) panel->SetIOStates(&lastStatus_);
    Wall().ShowInputOsd(extra);
    Wall().OnStatusRecord(extra);
    // Tenths, truncated toward zero as the recorders' readers do.
    lastSpeed_ = int16_t(extra.speed / 10);
    lastSpeedUnit_ = extra.speedUnit;
    Wall().SetSpeed(lastSpeed_);
    Wall().SetSpeedUnit(lastSpeedUnit_);
    if (panel) {
        panel->SetSpeed(lastSpeed_);
        panel->SetSpeedUnitMph(lastSpeedUnit_);
    }
    telemetry_.SpeedCurve().AddSample(pair.Stamp(), extra.speed / 100);
    telemetry_.InputCurve().AddSample(pair.Stamp(), unsigned(extra.inputBits), 0);
    telemetry_.TemplateCurve().AddSample(pair.Stamp(), unsigned(extra.valueA));
}

// ----- VideoWallHost -----

void CLumbraDlg::ShowFirstPosition(CAVPlayer& player) {
    // Shows where the recording begins without placing a vehicle. Unlike HandleGps it leaves the
    // saved map centre alone, and it does not touch lastGpsTick_, so the next fix is not delayed.
    ZIDERO_GPS_INFO gps{};
    if (!player.ReadFirstGPSInfo(0, &gps)) return;
    QString longitude, latitude;
    if (!FormatGpsPosition(gps, longitude, latitude)) return;
    const int heading = gps.heading / 100;
    telemetry_.Map().SetCenter(longitude, latitude);
    Wall().SetGpsText(longitude, latitude, heading);
    if (CWndEvent* panel = StatusPanel()) panel->SetNameTexts(longitude, latitude, QString::number(heading));
}

void CLumbraDlg::ShowPlayPosition(CAVPlayer& player, int positionMs, bool jumped) {
    ZIDERO_FILE_INFO info{};
    Wall().GetFileInfo(&info);
    // With a start at 47110 and a position of 90500 ms, the curves are moved to second 47200.
    const int second = StartSecondOfDay(info) + positionMs / 1000;
    CurveSeam* const curves[] = {&telemetry_.SpeedCurve(), &telemetry_.InputCurve(), &telemetry_.SensorCurve(),
                                 &telemetry_.TemplateCurve()};
    for (CurveSeam* curve : curves) curve->ShowPlayPosition(second);
    // Running on forward, the frames' records bring the fixes. Paused, opened
    // unplayed or playing backwards (key frames alone) the engine sends none.
    const bool recordsFlow = player.IsPlaying() && !player.IsPaused() && !player.IsReverse();
    // After a jump the fix is read even while records flow, so the vehicle moves at once instead
    // of waiting for the next record.
    if (!player.IsOpen() || (recordsFlow && !jumped)) return;
    ZIDERO_GPS_INFO gps{};
    if (!player.ReadFirstGPSInfo(positionMs, &gps)) return;
    // Calls HandleGps directly, past the pacing in OnGps, which could otherwise drop this fix.
    HandleGps(gps, positionMs);
    // The pace starts again here, so that fixes of the old place still
    // queued do not move the vehicle back.
    lastGpsTick_ = GetTickCount();
}

// Moves the panel and the curves over to the new file. Old speed, template and input samples are
// cleared before the file's time is set, so they are not drawn against its time range.
void CLumbraDlg::OnFileOpened(const ZIDERO_FILE_INFO& fileInfo, const ZIDERO_FILE_GROUP& entry) {
    if (!videoPage_->isVisible()) topBar_->OnVideoPage();
    Wall().GetTerminalInfo(&terminalInfo_);
    telemetry_.SensorCurve().SetFileLength(int(fileInfo.durationMs));
    const int start = StartSecondOfDay(fileInfo);
    // The end is the start plus whole seconds: 47110 and 90500 ms give 47110 to 47200.
    telemetry_.SensorCurve().SetTimeRange(start, start + int(fileInfo.durationMs / 1000));
    telemetry_.SpeedCurve().ClearData();
    telemetry_.TemplateCurve().ClearData();
    telemetry_.SpeedCurve().SetFileTime(fileInfo);
    telemetry_.SpeedCurve().UpdateTimeRange();
    telemetry_.TemplateCurve().SetFileTime(fileInfo);
    telemetry_.InputCurve().ClearData();
    CWndEvent* panel = StatusPanel();
    if (panel) panel->Clear();
    telemetry_.InputCurve().SetFileTime(fileInfo);
    telemetry_.InputCurve().UpdateTimeRange();
    telemetry_.TemplateCurve().UpdateTimeRange();
    telemetry_.SensorCurve().SetFileTime(fileInfo);
    telemetry_.SensorCurve().UpdateTimeRange();
    MarkFileOpened(entry);
    // Filled after the Clear above, which would otherwise wipe these texts. The time follows the
    // current play position, not simply the file's start.
    if (panel) {
        const auto [name, secondName] = wall::TerminalPanelTexts(terminalInfo_);
        panel->SetInfoTexts(QString::fromStdWString(name), QString::fromStdWString(secondName));
        panel->SetDateTime(PlayedTime(Wall().GetPlayTime()));
    }
}

// Finds the slot by its first path and marks it as played in lists_, so the mark is still there
// when the views are rebuilt from it. A file not in the lists leaves the index at -1, and the file
// list page is not told.
void CLumbraDlg::MarkFileOpened(const ZIDERO_FILE_GROUP& entry) {
    int index = -1;
    {
        CAutoLock lock(&listLock_);
        const std::string_view path(entry.paths[0], strnlen(entry.paths[0], sizeof entry.paths[0]));
        for (size_t i = 0; i < lists_.allFiles.size(); ++i) {
            const char* candidate = lists_.allFiles[i].group.paths[0];
            // Both paths are cut at their terminator or at the array's end, so leftover bytes
            // behind the terminator cannot spoil the match.
            if (std::string_view(candidate, strnlen(candidate, sizeof entry.paths[0])) == path) {
                lists_.allFiles[i].state = 1;
                // The same index is used for both vectors, so allFileRows must keep one row for
                // each entry of allFiles, in the same order.
                lists_.allFileRows[i].played = true;
                index = int(i);
                break;
            }
        }
    }
    // Called after the lock is released, so the page does not run under listLock_.
    if (index >= 0) filePanel_.FileList().OnFileOpened(index);
}

void CLumbraDlg::ClearMapVehicle() {
    telemetry_.Map().DeleteVehicle(0);
    telemetry_.Map().DeleteTrack();
    // Has to go back to 0 along with the deleted track, or HandleGpsFix would take it as still
    // there and never create one for the next file.
    trackCreated_ = 0;
    telemetry_.SensorCurve().ClearData();
    Wall().ClearCells();
}
