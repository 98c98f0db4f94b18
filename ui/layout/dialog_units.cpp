/*
 * Measures the given family at 8 points, whatever size the font has, and scales each edge
 * separately by the results.
 */
#include "ui/layout/dialog_units.h"

#include <QFontMetrics>

namespace {

// Windows' MulDiv: the product divided, rounded half away from zero.
int MulDivRounded(int value, int numerator, int denominator) {
    const long long product = (long long)value * numerator;
    // Half the divisor is added away from zero: 30 / 4 becomes 32 / 4 = 8, and -30 / 4 becomes -8.
    const long long half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

RECT DialogUnitsToPixels(const RECT& units, const QFont& font) {
    QFont templateFont(font.family());
    templateFont.setPointSize(8);
    const QFontMetrics metrics(templateFont);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The string has 52 letters, so dividing by 26 gives twice the average, and adding 1 before
    // halving rounds it: 338 pixels give 13, then 7.
    const int baseX = (letters / 26 + 1) / 2;
    const int baseY = metrics.height();
    return RECT{MulDivRounded(units.left, baseX, 4), MulDivRounded(units.top, baseY, 8),
                MulDivRounded(units.right, baseX, 4), MulDivRounded(units.bottom, baseY, 8)};
}
