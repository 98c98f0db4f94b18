/*
 * Copies a text character by character, replacing "%d" marks with the given numbers.
 */
#include "app/language_format.h"

QString FormatIntPlaceholders(const QString& text, std::initializer_list<int> values) {
    QString result;
    result.reserve(text.size() + 16);
    auto next = values.begin();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Once the numbers run out, marks are copied: "%d of %d" with {3} gives "3 of %d". Surplus
        // numbers are ignored.
        if (next != values.end() && text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u'd') {
            result += QString::number(*next++);
            ++i;
            continue;
        }
        result += text[i];
    }
    return result;
}
