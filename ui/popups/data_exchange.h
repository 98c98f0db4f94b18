// The integer exchange between an edit and a value that the dialogs use when
// they take their controls' contents: the same rules and the same fixed
// English messages as the class library's own exchange, shown through
// AppMessageBox. On a failure the edit gets the focus and its text is
// selected, and the caller stops. User-interface thread only.
#pragma once

#include <optional>

class QLineEdit;
class QString;

// Blanks around an optional sign and decimal digits that fit 32 bits.
std::optional<int> ParseExchangeInt(const QString& text);

// Reads the edit into `value`; false (and "Please enter an integer.") when
// the text is not such a number, `value` untouched.
bool ExchangeInt(QLineEdit* edit, int& value);

// False (and "Please enter an integer between min and max.") when `value`
// lies outside min..max.
bool CheckIntRange(QLineEdit* edit, int value, int min, int max);
