/*
 * Turns raw readings into display texts, a compass sector and a byte-scaled axis. Nothing is kept
 * between calls, but positions depend on the map settings and alarm names on the language texts.
 */
#include "views/telemetry_texts.h"

#include <algorithm>
#include <cstring>

#include "app/language.h"
#include "app/setting.h"
#include "foundation/helpers/log.h"

QString FormatSpeedText(int tenths, int unitFlag) {
    // For example, 123 with flag 0 gives "12.3 km/h".
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10) +
           (unitFlag ? QStringLiteral(" mp/h") : QStringLiteral(" km/h"));
}

bool FormatGpsPosition(const ZIDERO_GPS_INFO& gps, QString& longitude, QString& latitude) {
    if (gps.valid == 0) return false;
    const CSetting* setting = CSetting::GetInstance();
    const int type = setting->GetMapType();
    const bool corrected = type == 3 || ((type == 0 || type == 9) && setting->GetFixGps() != 0);
    if (corrected) {
        CLog::Write(CLog::GetInstance(), 1, "FormatGpsPosition: map type %d needs a coordinate correction, fix not shown",
                    type);
        return false;
    }
    longitude = QString::asprintf("%.07f", gps.longitude);
    latitude = QString::asprintf("%.07f", gps.latitude);
    return true;
}

// Adding 22, about half a sector, rounds to the nearest one: 22 gives 44 / 45 = 0 and 23 gives 1.
// Near north, 350 gives 372 / 45 = 8, which the mask wraps to 0.
int HeadingToCompassIndex(int degrees) { return ((degrees + 22) / 45) & 7; }

double ScaleAccelToByte(int16_t axis, int16_t scale) {
    if (scale == 0) return 127;
    const auto negated = static_cast<int16_t>(-axis);
    // An axis equal to the scale gives 127 - 25.4 = 101.6; at five times the scale the result
    // reaches 0.
    return std::clamp(127 + double(negated) / scale * 25.4, 0.0, 255.0);
}

QString FormatAlarmTypeName(AlarmTypeCode code, const QString& custom) {
    constexpr LanguageTextRange kEventTexts{293013, 293026};
    constexpr LanguageTextId kFurtherTexts[] = {10024, 10025, 10026, 10038};
    const QString alarm = CLanguage::GetString(10160);
    if (code >= kFirstInputAlarm && code <= kFirstInputAlarm + 7) {
        const QString input = custom.isEmpty() ? QStringLiteral("I/O_%1").arg(code - 1000) : custom;
        return input + alarm;
    }
    // kFurtherTexts has four entries, so this range must not span more than four codes without
    // further ids.
    if (code >= kFirstFurtherAlarm && code <= kLastFurtherAlarm)
        return CLanguage::GetString(kFurtherTexts[code - kFirstFurtherAlarm]);
    // Text ids run parallel to the codes: the third event code takes 293015.
    if (code >= kFirstEventAlarm && code <= kLastEventAlarm)
        return CLanguage::GetString(kEventTexts.first + (code - kFirstEventAlarm));
    return alarm;
}

QString FormatAlarmTypeNameA(AlarmTypeCode code, const char* name) {
    constexpr size_t kNameBytes = 260;
    if (name == nullptr || name[0] == 0) return FormatAlarmTypeName(code);
    // The field needs a terminator or at least 260 readable bytes, because strnlen looks no
    // further than that.
    return FormatAlarmTypeName(code, QString::fromUtf8(name, static_cast<qsizetype>(strnlen(name, kNameBytes))));
}
