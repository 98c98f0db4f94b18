/*
 * Takes an integer from an edit in two checks: ExchangeInt for the form of the text, then
 * CheckIntRange for the limits. Both report through FailOn, which shows the message first and then
 * returns the user to the edit.
 */
#include "ui/popups/data_exchange.h"

#include <QLineEdit>
#include <QString>

#include <limits>

#include "ui/popups/app_message_box.h"

namespace {

void FailOn(QLineEdit* edit, const QString& message) {
    AppMessageBox(message, MB_OK | MB_ICONWARNING);
    if (edit) {
        edit->setFocus();
        edit->selectAll();
    }
}

}  // namespace

std::optional<int> ParseExchangeInt(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+')) negative = trimmed[i++] == u'-';
    // Blank text and a lone sign end here, as no digit is left.
    if (i == trimmed.size()) return std::nullopt;
    long long value = 0;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
        // One above the maximum may pass, because -2147483648 has that magnitude; without the
        // minus sign it is refused after the loop. Stopping here also keeps a long row of digits
        // from overflowing the sum.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

bool ExchangeInt(QLineEdit* edit, int& value) {
    const std::optional<int> parsed = ParseExchangeInt(edit->text());
    if (!parsed) {
        FailOn(edit, QStringLiteral("Please enter an integer."));
        return false;
    }
    value = *parsed;
    return true;
}

bool CheckIntRange(QLineEdit* edit, int value, int min, int max) {
    if (value >= min && value <= max) return true;
    FailOn(edit, QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max));
    return false;
}
