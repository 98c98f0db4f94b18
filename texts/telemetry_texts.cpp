/*
 * Builds the display texts of speed, heading, distance, alarm types and vehicle states, fetching
 * words from the language texts by number. Small formatters feed the larger ones: the heading word
 * goes into the tip's speed text, and the tip joins the time, distance, speed, position and state
 * lines. The appending helpers extend the caller's string, while the formatters return a new one.
 */
#include "texts/telemetry_texts.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/language.h"
#include "foundation/code_page.h"
#include "foundation/time_format.h"
#include "texts/fixed_decimals.h"
#include "texts/gps_position_texts.h"

namespace {

constexpr LanguageTextId kFirstCompassWord = 20077;
constexpr LanguageTextId kNoHeadingWord = 20085;

void AppendListWord(QString& list, const QString& word) {
    if (!list.isEmpty()) list += QLatin1Char(',');
    list += word;
}

// The tip's lines are all made here, so callers pass plain text and leave the escaping to this
// function.
void AppendTipLine(QString& tip, LanguageTextId label, const QString& value) {
    tip += QStringLiteral("<span class ='b'>") + CLanguage::GetString(label).toHtmlEscaped() +
           QStringLiteral(":</span>") + value.toHtmlEscaped() + QStringLiteral("<br/>");
}

}  // namespace

QString FormatSpeedText(int tenths, int unitFlag) {
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10) +
           (unitFlag ? QStringLiteral(" mp/h") : QStringLiteral(" km/h"));
}

// Adding 22 centres the sectors: 22 gives 44 / 45 = 0 and 23 gives 1. At the top, 337 gives 7,
// while 338 gives 360 / 45 = 8, which the mask wraps to 0.
int HeadingToCompassIndex(int degrees) { return ((degrees + 22) / 45) & 7; }

QString FormatCompassText(int degrees) {
    return CLanguage::GetString(kFirstCompassWord + HeadingToCompassIndex(degrees));
}

QString FormatHeadingText(int valid, int degrees) {
    return valid ? FormatCompassText(degrees) : CLanguage::GetString(kNoHeadingWord);
}

QString FormatTipSpeedText(int tenths, int unitFlag, int headingValid, int degrees) {
    // The integer division for miles drops the tenths, and 10.0 keeps them: 123 gives 12.00 or
    // 12.30. Only a flag of 1 selects miles here, whereas FormatSpeedText takes any non-zero flag.
    const QString speed = unitFlag == 1 ? FormatFixedDecimals(tenths / 10, 2) + QStringLiteral(" mp/h")
                                        : FormatFixedDecimals(tenths / 10.0, 2) + QStringLiteral(" km/h");
    return speed + QLatin1Char('(') + FormatHeadingText(headingValid, degrees) + QLatin1Char(')');
}

QString FormatDistanceText(uint32_t metres, uint32_t unitFlag) {
    // The step through float can change the last decimal: 1065 metres gives 1.07, where double
    // alone would give 1.06.
    const float distance = static_cast<float>(metres / 1000.0);
    return FormatFixedDecimals(distance, 2) + (unitFlag == 1 ? QStringLiteral(" mp") : QStringLiteral(" km"));
}

double ScaleAccelToByte(int16_t axis, int16_t scale) {
    if (scale == 0) return 127;
    // An axis equal to the scale gives 127 - 25.4 = 101.6. An axis of -32768 has no positive
    // counterpart in 16 bits and stays -32768.
    const auto negated = static_cast<int16_t>(-axis);
    return std::clamp(127 + double(negated) / scale * 25.4, 0.0, 255.0);
}

QString FormatAlarmTypeName(AlarmTypeCode code, const QString& custom) {
    constexpr LanguageTextRange kEventTexts{293013, 293026};
    // Indexed by the distance from kFirstFurtherAlarm, so it needs an entry for each code up to
    // kLastFurtherAlarm, in code order.
    constexpr LanguageTextId kFurtherTexts[] = {10024, 10025, 10026, 10038};
    const QString alarm = CLanguage::GetString(10160);
    if (code >= kFirstInputAlarm && code <= kFirstInputAlarm + 7) {
        const QString input = custom.isEmpty() ? QStringLiteral("I/O_%1").arg(code - 1000) : custom;
        return input + alarm;
    }
    if (code >= kFirstFurtherAlarm && code <= kLastFurtherAlarm)
        return CLanguage::GetString(kFurtherTexts[code - kFirstFurtherAlarm]);
    if (code >= kFirstEventAlarm && code <= kLastEventAlarm)
        return CLanguage::GetString(kEventTexts.first + (code - kFirstEventAlarm));
    // A code outside the three ranges gets the bare alarm word.
    return alarm;
}

QString FormatAlarmTypeNameA(AlarmTypeCode code, const char* name) {
    constexpr size_t kNameBytes = 260;
    if (name == nullptr || name[0] == 0) return FormatAlarmTypeName(code);
    // The bounded length lets a field filled to its last byte, without a closing NUL, be read.
    return FormatAlarmTypeName(code, QString::fromUtf8(name, static_cast<qsizetype>(strnlen(name, kNameBytes))));
}

void CollectStateTexts(const ZIDERO_EXTRA_INFO& status, QString& stateList, QString& /*alarmList*/) {
    // The first byte yields a word either way; the states below add one only when set.
    AppendListWord(stateList, CLanguage::GetString(status.statusBytes[0] == 0 ? 62007 : 62006));
    if (status.statusBytes[1] != 0) AppendListWord(stateList, CLanguage::GetString(63000));
    if (status.statusBytes[2] & 1) AppendListWord(stateList, CLanguage::GetString(63001));
    if (status.statusBytes[2] & 2) AppendListWord(stateList, CLanguage::GetString(63002));
}

QString FormatGpsTip(const ZIDERO_GPS_INFO& gps, const ZIDERO_EXTRA_INFO& status, const SYSTEMTIME& time,
                     const QString* extra) {
    QString tip;
    AppendTipLine(tip, 10153, FormatSystemTime(time));
    if (gps.drivenDistance != 0) AppendTipLine(tip, 11180, FormatDistanceText(gps.drivenDistance, gps.speedUnit));
    // Both divisions are integral: a speed of 1234 is passed as 123 tenths, and a heading of 35999
    // as 359 degrees.
    AppendTipLine(tip, 11112,
                  FormatTipSpeedText(gps.speed / 10, static_cast<int>(gps.speedUnit), status.speedValid,
                                     gps.heading / 100));
    AppendTipLine(tip, 11111, extra ? *extra : QString());
    QString longitude, latitude, eastWest, northSouth;
    // The result can be ignored, since an invalid fix leaves the four texts empty and the position
    // line then shows just the comma.
    FormatGpsPositionNSEW(gps, longitude, latitude, eastWest, northSouth);
    AppendTipLine(tip, 10037, latitude + northSouth + QStringLiteral(", ") + longitude + eastWest);
    QString states, alarms;
    CollectStateTexts(status, states, alarms);
    AppendTipLine(tip, 10160, alarms);
    AppendTipLine(tip, 10157, states);
    return tip;
}

QString& CStringAppendA(QString& text, const char* ansi) {
    wchar_t* wide = nullptr;
    if (AnsiToWideAlloc(ansi, &wide) == 0) return text;
    // Takes over the converted array so that it is freed on return, even if the append throws.
    const std::unique_ptr<wchar_t[]> owned(wide);
    text += QString::fromWCharArray(wide);
    return text;
}
