/*
 * Turns a GPS fix into longitude and latitude texts with seven decimals. Both formatters refuse an
 * invalid fix first, then ask one shared helper for corrected coordinates and fall back to the raw
 * ones when it declines. The helper reads the settings at each call, so a changed map type shows
 * in the next text.
 */
#include "texts/gps_position_texts.h"

#include "app/setting.h"
#include "texts/fixed_decimals.h"
#include "texts/marrowin_calls.h"

namespace {

constexpr int kCoordinateDecimals = 7;

// The map type's correction of a position into (x, y); false when the type
// draws the fixes as they are.
bool CorrectForMap(double longitude, double latitude, double& x, double& y) {
    const CSetting* setting = CSetting::GetInstance();
    const int type = setting->GetMapType();
    x = 0.0;
    y = 0.0;
    // Type 3 is converted whatever the fix setting says; types 0 and 9 depend on that setting, and
    // other types stay raw.
    if (type != 0 && type != 9) {
        if (type != 3) return false;
        MapConvertGps(0, longitude, latitude, 2, x, y);
        return true;
    }
    if (setting->GetFixGps() == 0) return false;
    MapFixGps(longitude, latitude, x, y);
    return true;
}

}  // namespace

bool FormatGpsPosition(const ZIDERO_GPS_INFO& gps, QString& longitude, QString& latitude) {
    if (gps.valid == 0) return false;
    double x, y;
    if (!CorrectForMap(gps.longitude, gps.latitude, x, y)) {
        x = gps.longitude;
        y = gps.latitude;
    }
    longitude = FormatFixedDecimals(x, kCoordinateDecimals);
    latitude = FormatFixedDecimals(y, kCoordinateDecimals);
    return true;
}

bool FormatGpsPositionNSEW(const ZIDERO_GPS_INFO& gps, QString& longitude, QString& latitude, QString& eastWest,
                           QString& northSouth) {
    if (gps.valid == 0) return false;
    // Taken from the raw fix, so the letter and the negation below agree even when the correction
    // moves a value across 0; the text then carries a minus sign. A longitude of -73.5 left
    // uncorrected gives "73.5000000" and "W".
    const bool east = gps.longitude > 0;
    const bool north = gps.latitude > 0;
    eastWest = east ? QStringLiteral("E") : QStringLiteral("W");
    northSouth = north ? QStringLiteral("N") : QStringLiteral("S");
    double x, y;
    if (!CorrectForMap(gps.longitude, gps.latitude, x, y)) {
        x = gps.longitude;
        y = gps.latitude;
    }
    // + 0.0 turns the -0.0 of a coordinate of exactly 0 into 0.
    longitude = FormatFixedDecimals((east ? x : -x) + 0.0, kCoordinateDecimals);
    latitude = FormatFixedDecimals((north ? y : -y) + 0.0, kCoordinateDecimals);
    return true;
}

int MapFixGps(double longitude, double latitude, double& fixedLongitude, double& fixedLatitude) {
    return Marrowin().fixGps(longitude, latitude, &fixedLongitude, &fixedLatitude);
}

int MapConvertGps(int mode, double longitude, double latitude, int target, double& x, double& y) {
    return Marrowin().convertGps(mode, longitude, latitude, target, &x, &y);
}
