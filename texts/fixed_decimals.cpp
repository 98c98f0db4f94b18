#include "texts/fixed_decimals.h"

#include <charconv>

QString FormatFixedDecimals(double value, int decimals) {
    char text[384];  // the longest double in fixed form with 7 decimals fits
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(text, result.ptr - text);
}
