#include "views/telemetry_texts.h"

#include <algorithm>

QString FormatSpeedText(int tenths, int unitFlag) {
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10) +
           (unitFlag ? QStringLiteral(" mp/h") : QStringLiteral(" km/h"));
}

double ScaleAccelToByte(int16_t axis, int16_t scale) {
    if (scale == 0) return 127;
    const auto negated = static_cast<int16_t>(-axis);
    return std::clamp(127 + double(negated) / scale * 25.4, 0.0, 255.0);
}
