// The telemetry tool box: the texts and values made from a frame's readings
// (telemetry_texts.h and gps_position_texts.h hold them; these statics
// forward) and what the program knows of the names recorders give their
// record files. Stateless; the position texts on the GUI thread, the rest on
// any thread.
#pragma once

#include <QString>

#include "texts/gps_position_texts.h"
#include "texts/telemetry_texts.h"

#include <string>
#include <string_view>
#include <vector>

class CGPSTool {
public:
    // One record file of a folder: its UTF-8 path (at most 259 bytes) and a
    // channel number, which the listing leaves 0.
    struct RecordFolderItem {
        std::string path;
        int channel = 0;
    };

    CGPSTool() = delete;

    static bool FormatGpsPosition(const ZIDERO_GPS_INFO& gps, QString& longitude, QString& latitude) {
        return ::FormatGpsPosition(gps, longitude, latitude);
    }
    static bool FormatGpsPositionNSEW(const ZIDERO_GPS_INFO& gps, QString& longitude, QString& latitude,
                                      QString& eastWest, QString& northSouth) {
        return ::FormatGpsPositionNSEW(gps, longitude, latitude, eastWest, northSouth);
    }
    static int MapFixGps(double longitude, double latitude, double& fixedLongitude, double& fixedLatitude) {
        return ::MapFixGps(longitude, latitude, fixedLongitude, fixedLatitude);
    }
    static int MapConvertGps(int mode, double longitude, double latitude, int target, double& x, double& y) {
        return ::MapConvertGps(mode, longitude, latitude, target, x, y);
    }
    static QString FormatSpeedText(int tenths, int unitFlag) { return ::FormatSpeedText(tenths, unitFlag); }
    static int HeadingToCompassIndex(int degrees) { return ::HeadingToCompassIndex(degrees); }
    static QString FormatCompassText(int degrees) { return ::FormatCompassText(degrees); }
    static QString FormatHeadingText(int valid, int degrees) { return ::FormatHeadingText(valid, degrees); }
    static QString FormatTipSpeedText(int tenths, int unitFlag, int headingValid, int degrees) {
        return ::FormatTipSpeedText(tenths, unitFlag, headingValid, degrees);
    }
    static QString FormatDistanceText(uint32_t metres, uint32_t unitFlag) {
        return ::FormatDistanceText(metres, unitFlag);
    }
    static double ScaleAccelToByte(int16_t axis, int16_t scale) { return ::ScaleAccelToByte(axis, scale); }
    static QString FormatAlarmTypeName(AlarmTypeCode code, const QString& custom = {}) {
        return ::FormatAlarmTypeName(code, custom);
    }
    static QString FormatAlarmTypeNameA(AlarmTypeCode code, const char* name) {
        return ::FormatAlarmTypeNameA(code, name);
    }
    static void CollectStateTexts(const ZIDERO_EXTRA_INFO& status, QString& stateList, QString& alarmList) {
        ::CollectStateTexts(status, stateList, alarmList);
    }
    static QString FormatGpsTip(const ZIDERO_GPS_INFO& gps, const ZIDERO_EXTRA_INFO& status,
                                const SYSTEMTIME& time, const QString* extra) {
        return ::FormatGpsTip(gps, status, time, extra);
    }
    static QString& CStringAppendA(QString& text, const char* ansi) { return ::CStringAppendA(text, ansi); }

    // The file name inside `path` (after its last '/', or else its last '\')
    // when it is 26 or 27 characters long with '-' at index 9; else null.
    // The pointer lives as long as the path.
    static const char* MatchRecordFileName(const char* path);
    // A record name whose kind letter (index 18) is not 'N'. The view need
    // not end in a NUL.
    static bool IsAlarmRecordFile(const char* path);
    static bool IsAlarmRecordFile(std::string_view path);
    // Appends the files of `folder` (ending in a separator) whose names fit
    // "H********-************.***" and end in ".avi" or ".264" (any case),
    // in name order; with `alarmOnly`, only alarm recordings. Paths longer
    // than 259 bytes are skipped; an unreadable folder adds nothing.
    static void ScanRecordFolder(const QString& folder, std::vector<RecordFolderItem>& items, bool alarmOnly);
};
