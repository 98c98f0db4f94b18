// The seams of the telemetry views the main window drives: one small
// interface per view (the map, the curve common to the four curve kinds and
// each kind, the calendar, the channel lanes). The view that fills a seam
// lives on a later floor; every default acts as if the view did not exist.
// GUI thread, except where a call names the thumbnail worker.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/search/found_slot_list.h"
#include "media_source/zidero.h"
#include "platform/core/win_types.h"

class QWidget;

// The video page's map.
class MapSeam {
public:
    // What the map calls when the user acts on its page.
    using MarkerCallback = std::function<void(int code, const QString& text)>;

    virtual ~MapSeam() = default;

    // The map view hosted in `host`; 1 when it was made.
    virtual int InitMap(int /*type*/, QWidget* /*host*/, const QString& /*longitude*/, const QString& /*latitude*/) {
        return 0;
    }
    virtual void SetMarkerCallback(MarkerCallback /*callback*/) {}
    // True once the map page has loaded.
    virtual bool IsLoadComplete() { return false; }
    virtual void ShowToolbar() {}
    // The host window moved or was resized.
    virtual void MoveWnd() {}
    virtual void FreeMap() {}

    // The vehicle and its track; `id` 0 is the played recording's.
    virtual void SetCenter(const QString& /*longitude*/, const QString& /*latitude*/) {}
    // Makes the track when none exists; true when one exists.
    virtual bool EnsureTrack() { return false; }
    virtual void UpdateVehicle(int /*id*/, const QString& /*name*/, const QString& /*longitude*/,
                               const QString& /*latitude*/, const QString& /*speedText*/, int /*sector*/,
                               const ZIDERO_GPS_INFO& /*gps*/, const ZIDERO_EXTRA_INFO& /*extra*/,
                               const SYSTEMTIME& /*time*/, const QString& /*secondName*/) {}
    virtual void DeleteVehicle(int /*id*/) {}
    virtual void DeleteTrack() {}
    // A seek or a jump: the track drawn so far goes.
    virtual void ClearTrack() {}
};

// What every curve takes: the opened file's place in the day and the drop of
// its samples. `timestamp` in the kinds' samples is the frame's 64-bit time
// stamp (EngineTimePair::Stamp).
class CurveSeam {
public:
    virtual ~CurveSeam() = default;

    virtual void ClearData() {}
    virtual void SetFileTime(const ZIDERO_FILE_INFO& /*info*/) {}
    virtual void UpdateTimeRange() {}
    // After a seek or a jump: the samples after `second` of the day go.
    virtual void TrimAfter(int /*second*/) {}
    // The play position as a second of the opened file's day: the cursor
    // and its time label stand there.
    virtual void ShowPlayPosition(int /*second*/) {}
    // No slot any more: the time ruler, the cursor and its label as a new
    // window shows them.
    virtual void ClearPlayRange() {}
};

class SpeedCurveSeam : public CurveSeam {
public:
    virtual void SetSpeedUnit(int /*unit*/) {}
    virtual void AddSample(uint64_t /*timestamp*/, int /*speed*/) {}
};

class InputCurveSeam : public CurveSeam {
public:
    virtual void SetIONames(const ZIDERO_IO_NAME& /*record*/) {}
    virtual void AddSample(uint64_t /*timestamp*/, unsigned /*bits*/, int /*value*/) {}
};

class SensorCurveSeam : public CurveSeam {
public:
    virtual void AddSample(uint64_t /*timestamp*/, const ZIDERO_SENSOR_INFO& /*record*/) {}
    virtual void SetFileLength(int /*ms*/) {}
    // The span shown, in seconds of the day.
    virtual void SetTimeRange(int /*from*/, int /*to*/) {}
};

class TemplateCurveSeam : public CurveSeam {
public:
    virtual void SetEvents(const std::vector<ZIDERO_EVENT_INFO>& /*events*/) {}
    virtual void AddSample(uint64_t /*timestamp*/, unsigned /*value*/) {}
};

// The file page's calendars: the days that hold recordings, and the day the
// user picked.
class CalendarSeam {
public:
    virtual ~CalendarSeam() = default;

    virtual void SetRecordDays(const std::vector<ZIDERO_DAY_INFO>& /*days*/,
                               const std::vector<RecordFileEntry>& /*files*/) {}
    // The selected day (year, month, day); today when none is selected.
    virtual SYSTEMTIME GetSelectedDate();
};

// The channel page's lanes.
class ChannelLanesSeam {
public:
    virtual ~ChannelLanesSeam() = default;

    virtual void SetChannelCount(int /*count*/) {}
    // The shown slots, null for none.
    virtual void SetFileList(FoundSlotList /*list*/) {}
    // Empties the lanes.
    virtual void Refresh() {}
    virtual void Reset() {}
    // Thumbnail worker: one span per slot of the list's day.
    virtual int BuildSpans() { return 0; }
};
