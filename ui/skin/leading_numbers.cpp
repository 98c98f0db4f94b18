/*
 * Cuts a candidate prefix from the text, then lets from_chars read as much of it as forms a
 * number. The sign is taken off by hand first, because from_chars refuses a leading plus.
 */
#include "ui/skin/leading_numbers.h"

#include <charconv>
#include <climits>
#include <string>

namespace {

// The text after leading blanks, as ASCII up to the first character no
// number can hold.
std::string NumberPrefix(const QString& text) {
    std::string prefix;
    int i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only single characters are judged here, so "12-5" passes whole and from_chars later
        // stops at the minus, giving 12.
        if (!(c.isDigit() && c.unicode() < 128) && c != '.' && c != '+' && c != '-' && c != 'e' && c != 'E')
            break;
        prefix.push_back(char(c.unicode()));
    }
    return prefix;
}

}  // namespace

double LeadingNumber(const QString& text) {
    std::string prefix = NumberPrefix(text);
    bool negative = false;
    size_t start = 0;
    if (!prefix.empty() && (prefix[0] == '+' || prefix[0] == '-')) {
        negative = prefix[0] == '-';
        start = 1;
    }
    // from_chars accepts a minus itself, so without this test "--5" would read as 5.
    if (start < prefix.size() && (prefix[start] == '+' || prefix[start] == '-')) return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(prefix.data() + start, prefix.data() + prefix.size(), value);
    if (error != std::errc() || end == prefix.data() + start) return 0;
    return negative ? -value : value;
}

long LeadingInteger(const QString& text) {
    const std::string prefix = NumberPrefix(text);
    size_t start = 0;
    bool negative = false;
    if (!prefix.empty() && (prefix[0] == '+' || prefix[0] == '-')) {
        negative = prefix[0] == '-';
        start = 1;
    }
    long value = 0;
    const auto [end, error] = std::from_chars(prefix.data() + start, prefix.data() + prefix.size(), value);
    if (end == prefix.data() + start) return 0;
    // On overflow from_chars leaves value untouched, so the limit is picked by sign. The digits of
    // LONG_MIN overflow as well and still come out right.
    if (error == std::errc::result_out_of_range) return negative ? LONG_MIN : LONG_MAX;
    return negative ? -value : value;
}
