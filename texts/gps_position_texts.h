// The coordinate texts of a GPS fix, corrected for the map type in use
// through the map view's two coordinate calls. GUI thread (the map view
// answers only there).
#pragma once

#include <QString>

#include "media_source/zidero.h"

// "%.07f" of the longitude and latitude; false for an invalid fix, leaving
// the texts as they were.
bool FormatGpsPosition(const ZIDERO_GPS_INFO& gps, QString& longitude, QString& latitude);
// The same as absolute values with "E"/"W" and "N"/"S" (0 counts as west
// and south); a corrected value keeps the sign of its hemisphere.
bool FormatGpsPositionNSEW(const ZIDERO_GPS_INFO& gps, QString& longitude, QString& latitude, QString& eastWest,
                           QString& northSouth);

// The map view's corrections, passed through unchanged; they return what
// the map view returns.
int MapFixGps(double longitude, double latitude, double& fixedLongitude, double& fixedLatitude);
int MapConvertGps(int mode, double longitude, double latitude, int target, double& x, double& y);
